// Long texts formatted on several threads and written in order.
//
// The text is that of elements 0 to n - 1 (organisms, survivors) taken in
// blocks of consecutive elements. Any thread of the crew formats the next
// block into a buffer of its own, and whichever thread finds the oldest
// block done writes it, and every done block after it, to the Salida: the
// text comes out exactly as if formatted in one pass. At most a fixed window
// of blocks is held at once, so the memory is a few buffers a thread however
// long the text. A failed write stops the work at the next block.
//
// On a busy machine a thread may be set aside for a while in the middle of
// a block, and the blocks after it cannot go out until it is written: a
// thread with nothing left to start formats that block again, and the
// attempt that ends first is the one written. Formatting must therefore
// read the elements and write nothing but its Bloque.
//
// The ordering is kept here rather than on VentanaOrdenada: that window has
// one thread that takes the results and makes a thread whose result is
// ahead wait for room, while here the writer is whichever thread finds the
// oldest block done, a waiting thread formats the stuck block again instead
// of sleeping, and a block too long for a buffer goes straight to the
// Salida. On the window, a stalled block would stall every thread behind it
// and every block would pass one more thread on its way out.
#pragma once

#include <charconv>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "hilos/anotaciones.h"
#include "hilos/cerrojo.h"
#include "hilos/cuadrilla.h"
#include "salida/salida.h"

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

  // Elements the formatter picked, for whoever takes the block in order;
  // kept from one use to the next, so it is seldom allocated.
  std::vector<std::uint32_t> piElegidos;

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
  // the same time as other blocks and maybe as itself.
  using Formatear = std::function<void(std::size_t iDesde, std::size_t iHasta, Bloque& oBloque)>;
  // Takes each block once its text is written, in order, one at a time,
  // while later blocks are being formatted.
  using Entregar =
      std::function<void(std::size_t iDesde, std::size_t iHasta, const Bloque& oBloque)>;

  // Up to iHilos threads and blocks of iBytes (at least kMinBytes).
  Imprenta(std::size_t iHilos, std::size_t iBytes);

  // False when its buffers could not be had: the text must then be
  // formatted some other way.
  bool Lista() const { return bLista_; }
  std::size_t Hilos() const { return oCuadrilla_.Hilos(); }

  // Writes the text of elements [0, iElementos) to oSalida; false when a
  // write failed (the rest is then neither formatted nor written).
  bool FormatearEnOrden(Salida& oSalida, std::size_t iElementos, const Cortar& fCortar,
                        const Formatear& fFormatear, const Entregar& fEntregar = {})
      EXCLUDES(oCerrojo_);

  // Runs fTarea on the press's threads between texts, as Cuadrilla::Repartir
  // does: work that goes with the texts without starting threads of its own.
  void Repartir(const std::function<void()>& fTarea) { oCuadrilla_.Repartir(fTarea); }

  // The threads to use for oSalida's long texts: as it asks, or every core
  // the process may use.
  static std::size_t HilosPara(const Salida& oSalida);
  // Whether a text of up to iCota bytes for oSalida is worth the threads:
  // it is seen, more than one thread may format it, and it spans enough
  // blocks to make up for waking them.
  static bool Conviene(const Salida& oSalida, std::size_t iCota);

  static constexpr std::size_t kMinBytes = 64;
  // Blocks in the window for each thread.
  static constexpr std::size_t kBloquesPorHilo = 2;
  // A text shorter than this many blocks is formatted on one thread.
  static constexpr std::size_t kBloquesMinimos = 32;

 private:
  enum class Estado : std::uint8_t { kLibre, kFormateando, kListo };
  // A block of the window.
  struct Ranura {
    std::uint64_t iBloque = 0;
    std::size_t iDesde = 0;
    std::size_t iHasta = 0;
    bool bDirecto = false;
    Estado eEstado = Estado::kLibre;
    std::uint8_t iIntentos = 0;
    Bloque* pTexto = nullptr;  // once done; a block going straight out, from the start
  };
  static constexpr std::uint8_t kMaxIntentos = 2;
  // One job's text and what to do with it; its progress is below.
  struct Trabajo;
  // What each thread of a job does. The lock is let go only to format and
  // to write; everything else below runs with it held.
  void Trabajar(const Trabajo& t) EXCLUDES(oCerrojo_);
  // Whether the oldest block not written is done.
  bool PorEscribir() REQUIRES(oCerrojo_);
  // Writes the oldest block and every done one after it, unlocked meanwhile.
  void EscribirListos(const Trabajo& t) REQUIRES(oCerrojo_);
  // The window's next block, cut where the job's elements not yet in a block
  // start.
  Ranura& CortarBloque(const Trabajo& t) REQUIRES(oCerrojo_);
  // Formats the block of r, unlocked meanwhile, and keeps the text unless
  // another attempt was done first.
  void Intentar(const Trabajo& t, Ranura& r) REQUIRES(oCerrojo_);
  // The oldest block not written, when it is being formatted and may be
  // tried again; else none.
  Ranura* Atascada() REQUIRES(oCerrojo_);
  // Writes the block of r, formatting it first when it goes straight out;
  // false when the write failed. Unlocked: the writer alone holds r.
  static bool Escribir(const Trabajo& t, Ranura& r);
  // A buffer no block or attempt holds.
  Bloque* TomarLibre() REQUIRES(oCerrojo_);
  Ranura& En(std::uint64_t iBloque) REQUIRES(oCerrojo_) {
    return oVentana_[iBloque % oVentana_.size()];
  }

  std::size_t iBytes_;
  Cuadrilla oCuadrilla_;
  bool bLista_ = false;
  // Every buffer, and those no block or attempt holds: one for each block of
  // the window and each thread's attempt, so one is always free.
  std::vector<std::unique_ptr<Bloque>> oBloques_;
  Cerrojo oCerrojo_;
  std::condition_variable oHaySitio_;
  std::vector<Ranura> oVentana_ GUARDED_BY(oCerrojo_);
  std::vector<Bloque*> oLibres_ GUARDED_BY(oCerrojo_);
  // The job's progress, shared by its threads.
  std::size_t iCortado_ GUARDED_BY(oCerrojo_) = 0;     // the first element in no block yet
  std::uint64_t iBloques_ GUARDED_BY(oCerrojo_) = 0;   // blocks cut so far
  std::uint64_t iEscritos_ GUARDED_BY(oCerrojo_) = 0;  // blocks written so far, all in order
  bool bEscribiendo_ GUARDED_BY(oCerrojo_) = false;    // some thread is writing blocks
  bool bParar_ GUARDED_BY(oCerrojo_) = false;          // a write failed
};

}  // namespace quimeral
