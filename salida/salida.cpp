#include "salida/salida.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/traduccion.h"
#include "salida/escritura.h"

namespace quimeral {

Salida::Salida(std::FILE* pDestino) : pDestino_(pDestino) {
  std::setvbuf(pDestino_, nullptr, _IONBF, 0);
}

Salida::Salida(std::FILE* pDestino, TalCual /*oTalCual*/) : pDestino_(pDestino) {}

Salida::Salida(Descarte /*oDescarte*/) : bDescarta_(true) {}

Salida::Salida(Envio fEnviar) : fEnviar_(std::move(fEnviar)) {}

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
  // Nothing goes out of a quiet run, nor after a failed write.
  if (bDescarta_ || bFallo_) return;
  if (fEnviar_) {
    iError_ = fEnviar_(sTexto);
    bFallo_ = iError_ != 0;
  } else if (const int iDescriptor = fileno(pDestino_); iDescriptor >= 0) {
    // Straight to the descriptor, after whatever the stream still holds: a
    // caller's standard output that does not wait (O_NONBLOCK) is waited on.
    std::size_t iEscritos = 0;
    errno = 0;
    iError_ = std::fflush(pDestino_) != 0 ? (errno != 0 ? errno : EIO)
                                          : EscribirTodo(iDescriptor, sTexto, iEscritos);
    bFallo_ = iError_ != 0;
  } else {  // a stream with no descriptor, such as one in memory
    errno = 0;
    bFallo_ = std::fwrite(sTexto.data(), 1, sTexto.size(), pDestino_) != sTexto.size() ||
              std::fflush(pDestino_) != 0;
    if (bFallo_) iError_ = errno != 0 ? errno : EIO;
  }
}

Resultado Salida::Vaciar() {
  EscribirBuffer();
  if (bFallo_) return {Estado::kSalidaFallida, {}};
  return {};
}

Resultado FalloDeLaSalidaEstandar(int iError) {
  return Resultado::Fallo(
      Estado::kSalidaFallida,
      Tr("output error: could not write to standard output: {0}", std::strerror(iError)));
}

}  // namespace quimeral
