// The run loop: one survivors line after another, each listing the
// organisms alive after that many cycles, until a line lists nobody or the
// part of the run asked for has been printed.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>

#include "salida/salida.h"
#include "sim/destinos.h"

namespace quimeral {

// The last line a number can be given to: a run stops there at the latest.
inline constexpr std::uint64_t kUltimaLinea = std::numeric_limits<std::uint64_t>::max();

// Which lines to print. With the defaults, the whole run.
struct Tramo {
  std::uint64_t iDesde = 0;             // first line printed
  std::optional<std::uint64_t> oHasta;  // last line printed at most (none: kUltimaLinea)
  bool bHastaEstable = false;           // stop at the first line from which all are the same
};

enum class Final {
  kExtinta,        // a line listed nobody
  kEstable,        // stopped at the line from which every later one is the same
  kTope,           // stopped at the last line asked for, or at kUltimaLinea
  kSalidaFallida,  // a write failed; the run stopped at once
};

// One printed line: its number, the organisms it lists (as positions in
// Destinos::Todos(); their stabilities there are EstabilidadTras(iLinea))
// and how many died since the line before.
struct Linea {
  std::uint64_t iLinea;
  std::span<const std::uint32_t> piVivos;
  std::size_t iMuertes;
};
// Sees every line after it was printed and flushed; false stops the run as
// a failed write.
using Observador = std::function<bool(const Linea&)>;

struct Recorrido {
  Final eFinal;
  // The last line printed; none when the run ended before the first line
  // asked for (a line listed nobody before Tramo::iDesde), so none was.
  std::optional<std::uint64_t> oUltimaLinea;
};

// Where a run of `oTramo` stops, worked out from the fates alone.
Recorrido Prever(const Destinos& oDestinos, const Tramo& oTramo);

// Prints the lines of `oTramo` to `oSalida`, then "\n". Each line is flushed
// as it is printed. Past the end of a run that ends, there is no line to
// print: only the "\n".
Recorrido Ejecutar(const Destinos& oDestinos, Salida& oSalida, const Tramo& oTramo = {},
                   const Observador& oObservador = {});

}  // namespace quimeral
