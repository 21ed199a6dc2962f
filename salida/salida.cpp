#include "salida/salida.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quimeral {

Salida::Salida(std::FILE* pDestino) : pDestino_(pDestino) {
  std::setvbuf(pDestino_, nullptr, _IONBF, 0);
}

Salida::Salida(std::FILE* pDestino, TalCual /*oTalCual*/) : pDestino_(pDestino) {}

Salida::Salida(Descarte /*oDescarte*/) : bDescarta_(true) {}

void Salida::TextoPorPartes(std::string_view sTexto) {
  if (sTexto.size() >= kDirecto) {
    EscribirBuffer();
    return Enviar(sTexto);
  }
  while (!sTexto.empty()) {
    if (iLleno_ == cBuffer_.size()) EscribirBuffer();
    const std::size_t n = std::min(sTexto.size(), cBuffer_.size() - iLleno_);
    std::memcpy(cBuffer_.data() + iLleno_, sTexto.data(), n);
    iLleno_ += n;
    sTexto.remove_prefix(n);
  }
}

void Salida::EscribirBuffer() {
  if (iLleno_ == 0) return;
  Enviar({cBuffer_.data(), iLleno_});
  iLleno_ = 0;
}

void Salida::Enviar(std::string_view sTexto) {
  if (bDescarta_) {
    // nothing to do
  } else if (!bFallo_) {
    errno = 0;
    bFallo_ = std::fwrite(sTexto.data(), 1, sTexto.size(), pDestino_) != sTexto.size() ||
              std::fflush(pDestino_) != 0;
    if (bFallo_) iError_ = errno != 0 ? errno : EIO;
  }
}

bool Salida::Vaciar() {
  EscribirBuffer();
  return !bFallo_;
}

}  // namespace quimeral
