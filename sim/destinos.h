// The fate of every organism alive after setup.
//
// Nothing a cycle reads changes after setup but stabilities and alive flags,
// so a living organism's stability moves by the same amount in every cycle:
// its whole future follows from its start, its band and that change. Line k
// is the survivors line printed after k cycles; an organism is listed on
// lines 0 to its last line and dies in the cycle after it. Every question
// about any line is answered without running the cycles before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "common/arreglo.h"
#include "common/resultados.h"
#include "sim/destino.h"
#include "sim/mundo.h"

namespace quimeral {

// The last line listing an organism that starts at iEstabilidad inside
// [iTolMin, iTolMax] and moves by iCambio every cycle.
std::uint64_t UltimaLinea(std::int32_t iEstabilidad, std::int32_t iTolMin, std::int32_t iTolMax,
                          std::int64_t iCambio);

class Destinos {
 public:
  // Works out the fate of every organism of a built world alive now, with up
  // to iHilos threads. kSinMemoria, saying so, when its table cannot be had.
  Resultado Construir(const Mundo& oMundo, std::size_t iHilos);

  // The organisms alive after setup, in index order.
  std::span<const Destino> Todos() const { return oDestinos_.Todo(); }

  // The line that lists nobody; none when some organism never dies.
  std::optional<std::uint64_t> LineaFinal() const;
  // The first line from which every later line is the same: the one after
  // the last death when someone never dies; none when the run ends.
  std::optional<std::uint64_t> LineaEstable() const;
  // The last line of the longest-lived organism that dies; none if none dies.
  std::optional<std::uint64_t> VidaMasLarga() const { return oVidaMasLarga_; }
  // How many of them never die.
  std::size_t Inmortales() const { return iInmortales_; }

 private:
  Arreglo<Destino> oDestinos_;
  std::optional<std::uint64_t> oVidaMasLarga_;
  std::size_t iInmortales_ = 0;
};

}  // namespace quimeral
