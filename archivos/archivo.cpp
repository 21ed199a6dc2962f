#include "archivos/archivo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/traduccion.h"

namespace quimeral {

// Whoever needed to know of a failure asked Cerrar() already.
Archivo::~Archivo() { Soltar(); }

Resultado Archivo::Abrir(const std::string& sRuta, bool bAlFinal, int iHeredado,
                         const std::string& sSumas) {
  sRuta_ = sRuta;
  if (sRuta == "-") {
    pArchivo_ = stdout;
    pSalida_ = std::make_unique<Salida>(stdout, Salida::TalCual{});
    return {};
  }
  // Without waiting: a FIFO with no reader fails at once (ENXIO) instead
  // of holding the run for ever. Writes wait as usual once it is open.
  const int iDescriptor =
      open(sRuta.c_str(),
           O_WRONLY | O_CREAT | (bAlFinal ? O_APPEND : O_TRUNC) | O_CLOEXEC | O_NONBLOCK, 0666);
  if (iDescriptor < 0) {
    iError_ = errno != 0 ? errno : EIO;
    return Fallo();
  }
  const int iModo = fcntl(iDescriptor, F_GETFL);
  if (iModo >= 0) fcntl(iDescriptor, F_SETFL, iModo & ~O_NONBLOCK);
  struct stat oEstado {};
  const bool bRegular = fstat(iDescriptor, &oEstado) == 0 && S_ISREG(oEstado.st_mode);
  int iSumas = -1;
  if (bRegular && !sSumas.empty()) {
    iSumas = open(sSumas.c_str(), O_WRONLY | O_CREAT | (bAlFinal ? O_APPEND : O_TRUNC) | O_CLOEXEC,
                  0666);
    if (iSumas < 0) {
      const int iError = errno;
      close(iDescriptor);
      return Resultado::Fallo(Estado::kSalidaFallida,
                              Tr("could not write {0}: {1}", sSumas, std::strerror(iError)));
    }
  }
  if (bRegular && oEscriba_.Empezar(iDescriptor, iHeredado, iSumas)) {
    pSalida_ = std::make_unique<Salida>(
        Salida::Envio([this](std::string_view s) { return oEscriba_.Enviar(s); }));
    return {};
  }
  // Without a writer no write is summed: a resume makes these rows again.
  if (iSumas >= 0) close(iSumas);
  pArchivo_ = fdopen(iDescriptor, bAlFinal ? "ab" : "wb");
  if (pArchivo_ == nullptr) {
    iError_ = errno != 0 ? errno : EIO;
    close(iDescriptor);
    return Fallo();
  }
  bPropio_ = true;
  pSalida_ = std::make_unique<Salida>(pArchivo_);
  return {};
}

void Archivo::Guardar(std::string& sDestino, std::string sNombre) {
  sRuta_ = std::move(sNombre);
  pSalida_ = std::make_unique<Salida>(Salida::Envio([&sDestino](std::string_view s) {
    sDestino.append(s);
    return 0;
  }));
}

int Archivo::Error() const {
  if (pSalida_ && pSalida_->Error() != 0) return pSalida_->Error();
  return iError_;
}

std::string Archivo::Motivo() const {
  const int iError = Error();
  if (iError == 0) return {};
  // Only opening a FIFO that nobody reads gives ENXIO.
  if (iError == ENXIO) return Tr("it is a FIFO that nobody reads; start its reader first");
  if (iError == Escriba::kPerdido) return oEscriba_.Motivo();
  return std::strerror(iError);
}

Resultado Archivo::Fallo() const {
  if (Bien()) return {};
  if (Error() == EPIPE) return {Estado::kSalidaFallida, {}};  // the reader went away
  if (sRuta_ == "-") return FalloDeLaSalidaEstandar(Error());
  return Resultado::Fallo(
      Estado::kSalidaFallida,
      Tr("could not write {0}: {1}", sNombre_.empty() ? sRuta_ : sNombre_, Motivo()));
}

Resultado Archivo::Vaciar() {
  // Fallo() tells a failed write, with the file's name and why.
  if (pSalida_) static_cast<void>(pSalida_->Vaciar());
  return Fallo();
}

Resultado Archivo::Cerrar() {
  Soltar();
  return Fallo();
}

void Archivo::Soltar() {
  if (!Abierto()) return;
  // A failed write is kept as the file's error just below.
  static_cast<void>(pSalida_->Vaciar());
  // The stream is about to go: its writer's error stays here.
  iError_ = Error();
  pSalida_.reset();
  // The writer's last blocks are written, or fail, only now.
  const int iFinal = oEscriba_.Terminar();
  if (iError_ == 0) iError_ = iFinal;
  if (bPropio_) {
    errno = 0;
    if (std::fclose(pArchivo_) != 0 && iError_ == 0) iError_ = errno != 0 ? errno : EIO;
  }
  pArchivo_ = nullptr;
  bPropio_ = false;
}

}  // namespace quimeral
