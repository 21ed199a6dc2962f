#include "lab/archivo.h"

#include <cerrno>
#include <cstring>

namespace quimeral::lab {

// Whoever needed to know of a failure asked Cerrar() already.
Archivo::~Archivo() { Soltar(); }

Resultado Archivo::Abrir(const std::string& sRuta, bool bAlFinal) {
  sRuta_ = sRuta;
  if (sRuta == "-") {
    pArchivo_ = stdout;
    pSalida_ = std::make_unique<Salida>(stdout, Salida::TalCual{});
    return {};
  }
  pArchivo_ = std::fopen(sRuta.c_str(), bAlFinal ? "ab" : "wb");
  if (pArchivo_ == nullptr) {
    AnotarError();
    return Fallo();
  }
  bPropio_ = true;
  pSalida_ = std::make_unique<Salida>(pArchivo_);
  return {};
}

void Archivo::AnotarError() {
  if (Bien()) iError_ = errno != 0 ? errno : EIO;
}

int Archivo::Error() const {
  if (pSalida_ && pSalida_->Error() != 0) return pSalida_->Error();
  return iError_;
}

Resultado Archivo::Fallo() const {
  const int iError = Error();
  if (iError == 0) return {};
  if (iError == EPIPE) return {Estado::kSalidaFallida, {}};  // the reader went away
  return Resultado::Fallo(Estado::kSalidaFallida,
                          "no se pudo escribir " + sRuta_ + ": " + std::strerror(iError));
}

Resultado Archivo::Vaciar() {
  if (pSalida_) pSalida_->Vaciar();
  return Fallo();
}

Resultado Archivo::Cerrar() {
  Soltar();
  return Fallo();
}

void Archivo::Soltar() {
  if (pArchivo_ == nullptr) return;
  if (pSalida_) pSalida_->Vaciar();
  // The stream is about to go: its writer's error stays here.
  iError_ = Error();
  pSalida_.reset();
  if (bPropio_) {
    errno = 0;
    if (std::fclose(pArchivo_) != 0) AnotarError();
  }
  pArchivo_ = nullptr;
  bPropio_ = false;
}

}  // namespace quimeral::lab
