// Long texts formatted on several threads and written in order.
//
// The text is that of elements 0 to n - 1 (organisms, survivors) taken in
// blocks of consecutive elements. Any thread of the crew formats the next
// block into a buffer of its own, and whichever thread finds the oldest
// block done writes it, and every done block after it, to the Salida: the
// text comes out exactly as if formatted in one pass. At most a fixed window
// of blocks is held at once, so the memory is that window of buffers however
// long the text. A failed write stops the work at the next block.
#pragma once

#include <charconv>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "common/cuadrilla.h"
#include "sim/salida.h"

namespace quimeral {

// A block's text. Its buffer has room for the block's size and the room an
// integer needs; text past that grows the buffer (the cut that made the
// block promised that cannot happen), or, for a block that goes straight
// out, is handed to the Salida whenever the buffer is full.
class Bloque {
 public:
  Bloque() = default;
  Bloque(const Bloque&) = delete;
  Bloque& operator=(const Bloque&) = delete;

  // False when the buffer cannot be had.
  bool Reservar(std::size_t iBytes);

  void Texto(std::string_view sTexto) {
    if (sTexto.size() > iReservado_ - iLleno_) return TextoSinSitio(sTexto);
    std::memcpy(pTexto_.get() + iLleno_, sTexto.data(), sTexto.size());
    iLleno_ += sTexto.size();
  }
  void Entero(std::int64_t iValor) {
    if (kMaxDigitos > iReservado_ - iLleno_) HacerSitio(kMaxDigitos);
    char* pInicio = pTexto_.get() + iLleno_;
    iLleno_ += static_cast<std::size_t>(std::to_chars(pInicio, pInicio + kMaxDigitos, iValor).ptr -
                                        pInicio);
  }

  std::string_view Contenido() const { return {pTexto_.get(), iLleno_}; }

  // A number the formatter leaves for whoever takes the block in order.
  std::size_t iCuenta = 0;

 private:
  friend class Imprenta;
  static constexpr std::size_t kMaxDigitos = 20;

  // Empties the block; with a Salida, text that does not fit goes to it.
  void Empezar(Salida* pDirecto);
  void TextoSinSitio(std::string_view sTexto);
  // Makes room for n more bytes.
  void HacerSitio(std::size_t n);

  struct Soltar {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Soltar> pTexto_;
  std::size_t iReservado_ = 0;
  std::size_t iLleno_ = 0;
  Salida* pDirecto_ = nullptr;
};

class Imprenta {
 public:
  // The end of the block starting at element iDesde: the most elements from
  // there whose text surely fits in iBytes; iDesde when even that one may
  // not (it is then formatted alone, straight into the Salida).
  using Cortar = std::function<std::size_t(std::size_t iDesde, std::size_t iBytes)>;
  // Formats elements [iDesde, iHasta) into oBloque. Runs on any thread, at
  // the same time as other blocks.
  using Formatear = std::function<void(std::size_t iDesde, std::size_t iHasta, Bloque& oBloque)>;
  // Takes each block once its text is written, in order, one at a time.
  using Entregar =
      std::function<void(std::size_t iDesde, std::size_t iHasta, const Bloque& oBloque)>;

  // Up to iHilos threads and blocks of iBytes (at least kMinBytes).
  Imprenta(std::size_t iHilos, std::size_t iBytes);

  // False when not even one buffer could be had: the text must then be
  // formatted some other way, for FormatearEnOrden needs one.
  bool Lista() const { return !oRanuras_.empty(); }
  std::size_t Hilos() const { return oCuadrilla_.Hilos(); }
  std::size_t BytesPorBloque() const { return iBytes_; }

  // Writes the text of elements [0, iElementos) to oSalida; false when a
  // write failed (the rest is then neither formatted nor written).
  bool FormatearEnOrden(Salida& oSalida, std::size_t iElementos, const Cortar& fCortar,
                        const Formatear& fFormatear, const Entregar& fEntregar = {});

  // The threads to use for oSalida's long texts: as it asks, or every core
  // the process may use.
  static std::size_t HilosPara(const Salida& oSalida);
  // Whether a text of up to iCota bytes for oSalida is worth the threads:
  // it is seen, more than one thread may format it, and it spans enough
  // blocks to make up for waking them.
  static bool Conviene(const Salida& oSalida, std::size_t iCota);

  static constexpr std::size_t kMinBytes = 64;
  static constexpr std::size_t kMaxHilos = 64;
  // Blocks in the window for each thread.
  static constexpr std::size_t kBloquesPorHilo = 2;
  // A text shorter than this many blocks is formatted on one thread.
  static constexpr std::size_t kBloquesMinimos = 32;

 private:
  enum class Estado : std::uint8_t { kLibre, kFormateando, kListo };
  struct Ranura {
    Bloque oBloque;
    std::size_t iDesde = 0;
    std::size_t iHasta = 0;
    bool bDirecto = false;
    Estado eEstado = Estado::kLibre;
  };
  // One job, shared by the threads running it.
  struct Trabajo;
  void Trabajar(Trabajo& t);
  // Writes the oldest block; false when the write failed.
  bool Escribir(Trabajo& t, Ranura& r);

  std::size_t iBytes_;
  Cuadrilla oCuadrilla_;
  std::vector<std::unique_ptr<Ranura>> oRanuras_;
  std::mutex oCerrojo_;
  std::condition_variable oHaySitio_;
};

}  // namespace quimeral
