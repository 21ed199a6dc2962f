// Buffered output, to the console or to a file. Text collects in a buffer
// that goes out when it fills and whenever the program flushes (after the
// banner, each report and each survivors line); a long text goes out at once,
// from where it lies. A failed write is remembered and every later write is
// dropped, so the run can end at its next flush.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "common/resultados.h"

namespace quimeral {

// How the long texts bound for a Salida may be formatted: on up to iHilos
// threads (0: every core the process may use), in blocks of iBytes. The
// text is the same whatever these are.
struct Reparto {
  static constexpr std::size_t kBytesPorBloque = std::size_t{1} << 16;
  std::size_t iHilos = 0;
  std::size_t iBytes = kBytesPorBloque;
};

class Salida {
 public:
  // Writes to `pDestino`, which is made unbuffered: this buffer is the only one.
  explicit Salida(std::FILE* pDestino);
  // Writes to `pDestino` and leaves its buffering alone: a stream already in
  // use (standard output once the console's Salida holds it) may not change it.
  struct TalCual {};
  Salida(std::FILE* pDestino, TalCual oTalCual);
  // Drops everything written: a quiet run.
  struct Descarte {};
  explicit Salida(Descarte oDescarte);
  // Hands each block that goes out to fEnviar, which gives 0 or the error
  // number of its failure: a writer of the caller's own.
  using Envio = std::function<int(std::string_view)>;
  explicit Salida(Envio fEnviar);

  Salida(const Salida&) = delete;
  Salida& operator=(const Salida&) = delete;

  void Texto(std::string_view sTexto) {
    if (sTexto.size() > cBuffer_.size() - iLleno_ || sTexto.size() >= kDirecto) {
      return TextoPorPartes(sTexto);
    }
    std::memcpy(cBuffer_.data() + iLleno_, sTexto.data(), sTexto.size());
    iLleno_ += sTexto.size();
  }
  // Keeps sTexto in one piece: when it does not fit what is left of the
  // buffer, the buffer goes out first, so a file never ends inside a row.
  void Pieza(std::string_view sTexto) {
    if (sTexto.size() > cBuffer_.size() - iLleno_) EscribirBuffer();
    if (sTexto.size() > cBuffer_.size()) return Enviar(sTexto);
    std::memcpy(cBuffer_.data() + iLleno_, sTexto.data(), sTexto.size());
    iLleno_ += sTexto.size();
  }
  void Entero(std::int64_t iValor) {
    if (iLleno_ + kMaxDigitos > cBuffer_.size()) EscribirBuffer();
    char* pInicio = cBuffer_.data() + iLleno_;
    iLleno_ += static_cast<std::size_t>(std::to_chars(pInicio, pInicio + kMaxDigitos, iValor).ptr -
                                        pInicio);
  }

  // Writes out and flushes what is buffered: the one call a run makes after
  // each report and survivors line. kSalidaFallida once any write has failed,
  // with no reason of its own: Error() says why.
  Resultado Vaciar();
  // False once any write has failed; what is still buffered is not sent.
  bool Bien() const { return !bFallo_; }
  // The system's error number of the failed write (EPIPE: the reader went
  // away), 0 while none has failed.
  int Error() const { return iError_; }
  // True when nothing written goes anywhere, so it need not be formatted.
  bool Descarta() const { return bDescarta_; }

  const Reparto& ComoRepartir() const { return oReparto_; }
  void Repartir(const Reparto& oReparto) { oReparto_ = oReparto; }

 private:
  static constexpr std::size_t kMaxDigitos = 20;
  // From this length a text that does not fit goes out on its own instead
  // of being copied through the buffer.
  static constexpr std::size_t kDirecto = std::size_t{1} << 14;
  void TextoPorPartes(std::string_view sTexto);
  // Writes out (and flushes) what is buffered when room is needed; a
  // failure is kept for the next Vaciar or Bien to tell.
  void EscribirBuffer();
  // Sends sTexto where this Salida's text goes.
  void Enviar(std::string_view sTexto);

  std::FILE* pDestino_ = nullptr;
  Envio fEnviar_;
  bool bFallo_ = false;
  int iError_ = 0;
  bool bDescarta_ = false;
  Reparto oReparto_;
  std::size_t iLleno_ = 0;
  std::array<char, std::size_t{1} << 16> cBuffer_{};
};

// How a failed write to standard output is told, whatever wrote it (a run's
// text, a sweep's rows, an experiment's, a file of "-"): "error de salida:
// no se pudo escribir en la salida estandar: " and the system's reason for
// iError.
Resultado FalloDeLaSalidaEstandar(int iError);

}  // namespace quimeral
