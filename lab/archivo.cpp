/*
 * Rows collect in sBuffer_, and Vaciar sends them in batches, through oEscriba_ when it was
 * started for a regular file, else straight to the descriptor. The first failure sticks in
 * bFallo_: later batches are dropped and Bien() stays false. Cerrar flushes before it ends either
 * route, and the destructor calls it.
 */
#include "lab/archivo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/escritura.h"
#include "common/parada.h"

namespace quimeral::lab {

namespace {
constexpr std::size_t kTandaDeEscritura = std::size_t{1} << 16;
}  // namespace

Archivo::~Archivo() { Cerrar(); }

bool Archivo::Abrir(const std::string& sRuta) {
  sRuta_ = sRuta;
  if (sRuta == "-") {
    iDescriptor_ = STDOUT_FILENO;
    return true;
  }
  // Without waiting: a FIFO with no reader fails at once (ENXIO) instead
  // of holding the run for ever. Writes wait as usual once it is open.
  iDescriptor_ = open(sRuta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (iDescriptor_ < 0) {
    const int iError = errno;
    Fallar(iError);
    if (iError == ENXIO) sMotivo_ = "es una FIFO que nadie lee; abra antes su lector";
    return false;
  }
  bPropio_ = true;
  const int iModo = fcntl(iDescriptor_, F_GETFL);
  // Left nonblocking, a write to a full pipe would fail with EAGAIN instead of waiting.
  if (iModo >= 0) fcntl(iDescriptor_, F_SETFL, iModo & ~O_NONBLOCK);
  struct stat oEstado {};
  bRegular_ = fstat(iDescriptor_, &oEstado) == 0 && S_ISREG(oEstado.st_mode);
  // Once the writer has the file, Abierto() depends on oEscriba_; when Empezar returns false, the
  // descriptor stays and Vaciar writes to it directly.
  if (bRegular_ && oEscriba_.Empezar(iDescriptor_)) iDescriptor_ = -1;
  return true;
}

void Archivo::Fallar(int iError) {
  if (!bFallo_) {
    // An error number of 0 becomes EIO, so Error() is nonzero after any failure.
    iError_ = iError != 0 ? iError : EIO;
    sMotivo_ = std::strerror(iError_);
  }
  bFallo_ = true;
}

void Archivo::Escribir(std::string_view sFilas) {
  if (SenalDeParada() != 0) return;  // what is buffered is still sent
  sBuffer_.append(sFilas);
  if (sBuffer_.size() >= kTandaDeEscritura) Vaciar();
}

void Archivo::CortarEnLaUltimaFila(std::size_t iEscritos) {
  if (!bRegular_) return;
  const std::string_view sHecho(sBuffer_.data(), iEscritos);
  const std::size_t iFin = sHecho.rfind('\n');
  // With iTamano_ 100 and "ab\ncd" written, the newline is at 2 and the file is cut to 103 bytes;
  // with no newline it goes back to 100.
  const std::uint64_t iCompleto = iTamano_ + (iFin == std::string_view::npos ? 0 : iFin + 1);
  // A file at its size limit may still be made shorter.
  if (ftruncate(iDescriptor_, static_cast<off_t>(iCompleto)) == 0) iTamano_ = iCompleto;
}

bool Archivo::Vaciar() {
  if (!Abierto() || bFallo_) {
    sBuffer_.clear();
    return Bien();
  }
  if (oEscriba_.Empezado()) {
    // Frames of whole rows where the rows allow it.
    for (std::string_view s = sBuffer_; !s.empty() && !bFallo_;) {
      std::size_t n = s.size();
      if (n > Escriba::kMaximo) {
        const std::size_t iFin = s.substr(0, Escriba::kMaximo).rfind('\n');
        // A row longer than kMaximo has no newline within the limit, so it is split there.
        n = iFin == std::string_view::npos ? Escriba::kMaximo : iFin + 1;
      }
      if (const int iError = oEscriba_.Enviar(s.substr(0, n)); iError != 0) Fallar(iError);
      s.remove_prefix(n);
    }
    sBuffer_.clear();
    return Bien();
  }
  std::size_t iEscritos = 0;
  if (const int iError = EscribirTodo(iDescriptor_, sBuffer_, iEscritos); iError != 0) {
    Fallar(iError);
    CortarEnLaUltimaFila(iEscritos);
  } else {
    iTamano_ += iEscritos;
  }
  sBuffer_.clear();
  return Bien();
}

bool Archivo::Cerrar() {
  if (!Abierto()) return Bien();
  Vaciar();
  if (oEscriba_.Empezado()) {
    if (const int iError = oEscriba_.Terminar(); iError != 0) Fallar(iError);
  } else if (bPropio_ && close(iDescriptor_) != 0) {
    // close may be the first call to report a delayed write error.
    Fallar(errno);
  }
  iDescriptor_ = -1;
  bPropio_ = false;
  return Bien();
}

}  // namespace quimeral::lab
