#include "lab/archivo.h"

#include <cerrno>
#include <cstring>

namespace quimeral::lab {

Archivo::~Archivo() { Cerrar(); }

bool Archivo::Abrir(const std::string& sRuta, bool bAlFinal) {
  sRuta_ = sRuta;
  if (sRuta == "-") {
    pArchivo_ = stdout;
    pSalida_ = std::make_unique<Salida>(stdout, Salida::TalCual{});
    return true;
  }
  pArchivo_ = std::fopen(sRuta.c_str(), bAlFinal ? "ab" : "wb");
  if (pArchivo_ == nullptr) {
    Fallar();
    return false;
  }
  bPropio_ = true;
  pSalida_ = std::make_unique<Salida>(pArchivo_);
  return true;
}

void Archivo::Fallar() {
  if (Bien()) iError_ = errno != 0 ? errno : EIO;
}

int Archivo::Error() const {
  if (pSalida_ && pSalida_->Error() != 0) return pSalida_->Error();
  return iError_;
}

std::string Archivo::Motivo() const {
  const int iError = Error();
  return iError == 0 ? std::string() : std::string(std::strerror(iError));
}

bool Archivo::Vaciar() {
  if (pSalida_) pSalida_->Vaciar();
  return Bien();
}

bool Archivo::Cerrar() {
  if (pArchivo_ == nullptr) return Bien();
  Vaciar();
  // The stream is about to go: its writer's error stays here.
  iError_ = Error();
  pSalida_.reset();
  if (bPropio_) {
    errno = 0;
    if (std::fclose(pArchivo_) != 0) Fallar();
  }
  pArchivo_ = nullptr;
  bPropio_ = false;
  return Bien();
}

}  // namespace quimeral::lab
