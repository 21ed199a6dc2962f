#include "sim/salida.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/escritura.h"

namespace quimeral {

Salida::Salida(std::FILE* pDestino) : pDestino_(pDestino) {
  std::setvbuf(pDestino_, nullptr, _IONBF, 0);
}

Salida::Salida() = default;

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
  } else if (pDestino_ == nullptr) {
    sCapturado_.append(sTexto);
  } else if (!bFallo_) {
    // Straight to the descriptor: the stream is unbuffered, and a caller's
    // standard output that does not wait (O_NONBLOCK) is waited on.
    std::size_t iEscritos = 0;
    iError_ = EscribirTodo(fileno(pDestino_), sTexto, iEscritos);
    bFallo_ = iError_ != 0;
  }
}

bool Salida::Vaciar() {
  EscribirBuffer();
  return !bFallo_;
}

std::string Salida::Capturado() {
  EscribirBuffer();
  return sCapturado_;
}

}  // namespace quimeral
