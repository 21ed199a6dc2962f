#include "lab/archivo.h"

#include <cerrno>
#include <cstring>

namespace quimeral::lab {

namespace {
constexpr std::size_t kTandaDeEscritura = std::size_t{1} << 16;
}  // namespace

Archivo::~Archivo() { Cerrar(); }

bool Archivo::Abrir(const std::string& sRuta, bool bAlFinal) {
  sRuta_ = sRuta;
  if (sRuta == "-") {
    pArchivo_ = stdout;
    return true;
  }
  pArchivo_ = std::fopen(sRuta.c_str(), bAlFinal ? "ab" : "wb");
  if (pArchivo_ == nullptr) {
    Fallar();
    return false;
  }
  bPropio_ = true;
  return true;
}

void Archivo::Fallar() {
  if (!bFallo_) {
    iError_ = errno != 0 ? errno : EIO;
    sMotivo_ = std::strerror(iError_);
  }
  bFallo_ = true;
}

void Archivo::Escribir(std::string_view sFilas) {
  sBuffer_.append(sFilas);
  if (sBuffer_.size() >= kTandaDeEscritura) Vaciar();
}

bool Archivo::Vaciar() {
  if (pArchivo_ == nullptr || bFallo_) {
    sBuffer_.clear();
    return Bien();
  }
  errno = 0;
  if (std::fwrite(sBuffer_.data(), 1, sBuffer_.size(), pArchivo_) != sBuffer_.size() ||
      std::fflush(pArchivo_) != 0) {
    Fallar();
  }
  sBuffer_.clear();
  return Bien();
}

bool Archivo::Cerrar() {
  if (pArchivo_ == nullptr) return Bien();
  Vaciar();
  if (bPropio_) {
    errno = 0;
    if (std::fclose(pArchivo_) != 0) Fallar();
  }
  pArchivo_ = nullptr;
  bPropio_ = false;
  return Bien();
}

}  // namespace quimeral::lab
