#include "lab/experimentos/cerrojo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>

#include "archivos/rutas.h"
#include "common/numero.h"
#include "common/traduccion.h"

namespace quimeral::lab {

namespace {

// The holder's pid as its file says it ("" while it has not written it).
std::string Dueno(int iDescriptor) {
  char c[32] = {};
  const ssize_t n = pread(iDescriptor, c, sizeof c - 1, 0);
  std::string s(c, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\0')) s.pop_back();
  return s;
}

// Whether the holder the lock's file names has ended: its writers, which
// hold the lock with it, are then writing their last rows.
bool Acabado(const std::string& sDueno) {
  const std::optional<std::int32_t> iPid = NumeroExacto<std::int32_t>(sDueno);
  return iPid && *iPid > 0 && kill(*iPid, 0) != 0 && errno == ESRCH;
}

// The lock on iDescriptor once the writers of an ended run let it go,
// which takes them a moment; false when they still hold it after
// kEsperaDeEscritores.
bool EsperarEscritores(int iDescriptor) {
  const auto tFin = std::chrono::steady_clock::now() + kEsperaDeEscritores;
  while (std::chrono::steady_clock::now() < tFin) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (flock(iDescriptor, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return false;
  }
  return false;
}

// Who holds the lock, as the message names it.
std::string Quien(const std::string& sDueno) {
  if (sDueno.empty()) return Tr("the process starting it now");
  if (Acabado(sDueno)) {
    return Tr("the writers of process {0}, which has ended, still write its last rows", sDueno);
  }
  return Tr("process {0}", sDueno);
}

bool MismoArchivo(int iDescriptor, const std::string& sRuta) {
  struct stat a {};
  struct stat b {};
  return fstat(iDescriptor, &a) == 0 && stat(sRuta.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

std::string RutaDeCerrojo(const std::string& sFilas) { return RutaAlLado(sFilas, ".lock"); }

Cerrojo::~Cerrojo() {
  if (iDescriptor_ < 0) return;
  // Removed while still held: whoever opened it meanwhile finds it gone.
  unlink(sRuta_.c_str());
  close(iDescriptor_);
}

Resultado Cerrojo::Tomar(const std::string& sFilas) {
  sRuta_ = RutaDeCerrojo(sFilas);
  const std::string sQue = "--output " + sFilas;
  // A holder that removes the file between our open and our lock leaves us
  // a lock no one else sees: then open it again.
  for (int iIntento = 0; iIntento < 1000; ++iIntento) {
    const int d = open(sRuta_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (d < 0) {
      return Resultado::Fallo(Estado::kSalidaFallida, Tr("cannot create {0} ({1}): {2}", sRuta_,
                                                         sQue, std::strerror(errno)));
    }
    bool bTomado = flock(d, LOCK_EX | LOCK_NB) == 0;
    const int iError = bTomado ? 0 : errno;
    if (!bTomado && iError == EWOULDBLOCK && Acabado(Dueno(d))) bTomado = EsperarEscritores(d);
    if (!bTomado) {
      const std::string sDueno = iError == EWOULDBLOCK ? Dueno(d) : std::string();
      close(d);
      if (iError != EWOULDBLOCK) {
        return Resultado::Fallo(Estado::kSalidaFallida, Tr("cannot lock {0} ({1}): {2}", sRuta_,
                                                           sQue, std::strerror(iError)));
      }
      return Resultado::Fallo(Estado::kRechazado,
                              Tr("{0}: another quimeral writes these rows ({1}, which holds {2}); "
                                 "wait for it to end, or stop it",
                                 sQue, Quien(sDueno), sRuta_));
    }
    if (!MismoArchivo(d, sRuta_)) {
      close(d);
      continue;
    }
    const std::string sPid = std::to_string(getpid()) + "\n";
    if (ftruncate(d, 0) != 0 ||
        pwrite(d, sPid.data(), sPid.size(), 0) != static_cast<ssize_t>(sPid.size())) {
      const int e = errno;
      unlink(sRuta_.c_str());
      close(d);
      return Resultado::Fallo(Estado::kSalidaFallida,
                              Tr("cannot write {0} ({1}): {2}", sRuta_, sQue, std::strerror(e)));
    }
    iDescriptor_ = d;
    return {};
  }
  return Resultado::Fallo(Estado::kSalidaFallida,
                          Tr("cannot take {0} ({1}): others keep removing it", sRuta_, sQue));
}

}  // namespace quimeral::lab
