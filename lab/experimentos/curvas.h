// A point's exact survival curve, from its runs' fates: on every line, the
// share of its runs with someone alive and the mean number alive. Each run
// hands in how many organisms it starts with and how many have each last
// line; the point keeps counts by line, never a run's fates.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "lab/corridas/informes.h"
#include "sim/destinos.h"

namespace quimeral::lab {

inline constexpr char kCabeceraDeCurvas[] = "point,line,alive_share,alive_mean\n";

// A run's deaths: (last line, organisms with that last line), by line; the
// organisms that never die are not listed.
using Muertes = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
Muertes MuertesDe(const Destinos& oDestinos);

class Curvas {
 public:
  void Anotar(const Figuras& f, const Muertes& oMuertes);
  std::uint64_t Corridas() const { return iCorridas_; }
  // The largest line at which any run still changes: its ends_after, or its
  // steady_from when it never ends.
  std::uint64_t Ultima() const { return iUltima_; }
  // The share of runs with someone alive on each of piLineas (in order).
  std::vector<double> Compartidos(const std::vector<std::uint64_t>& piLineas) const;
  // The rows of lines 0 to iHasta, a few at a time, to oEscribir.
  void Escribir(std::uint64_t iPunto, std::uint64_t iHasta,
                const std::function<void(std::string_view)>& oEscribir) const;

 private:
  std::uint64_t iCorridas_ = 0;
  std::uint64_t iVivos_ = 0;                         // alive on line 0, over the runs
  std::map<std::uint64_t, std::uint64_t> oMuertes_;  // last line -> organisms
  std::map<std::uint64_t, std::uint64_t> oFinales_;  // ends_after -> runs
  std::uint64_t iUltima_ = 0;
};

}  // namespace quimeral::lab
