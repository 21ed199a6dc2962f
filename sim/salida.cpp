#include "sim/salida.h"

#include <cerrno>
#include <cstring>

namespace quimeral {

Salida::Salida(std::FILE* pDestino) : pDestino_(pDestino) {
  std::setvbuf(pDestino_, nullptr, _IONBF, 0);
}

Salida::Salida() = default;

Salida::Salida(Descarte /*oDescarte*/) : bDescarta_(true) {}

void Salida::TextoPorPartes(std::string_view sTexto) {
  while (!sTexto.empty()) {
    if (iLleno_ == cBuffer_.size()) Volcar();
    const std::size_t n = std::min(sTexto.size(), cBuffer_.size() - iLleno_);
    std::memcpy(cBuffer_.data() + iLleno_, sTexto.data(), n);
    iLleno_ += n;
    sTexto.remove_prefix(n);
  }
}

void Salida::Volcar() {
  if (iLleno_ == 0) return;
  if (bDescarta_) {
    // nothing to do
  } else if (pDestino_ == nullptr) {
    sCapturado_.append(cBuffer_.data(), iLleno_);
  } else if (!bFallo_) {
    errno = 0;
    bFallo_ = std::fwrite(cBuffer_.data(), 1, iLleno_, pDestino_) != iLleno_ ||
              std::fflush(pDestino_) != 0;
    if (bFallo_) iError_ = errno != 0 ? errno : EIO;
  }
  iLleno_ = 0;
}

bool Salida::Vaciar() {
  Volcar();
  return !bFallo_;
}

std::string Salida::Capturado() {
  Volcar();
  return sCapturado_;
}

}  // namespace quimeral
