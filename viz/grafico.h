// The plot of a run: organisms alive on each survivors line, all of them and
// the most populous species at start, worked out from the fates alone (line
// k lists those whose last line is k or later), so a quiet run plots without
// running a cycle. Long runs are sampled at most kMuestras lines apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/destinos.h"
#include "sim/mundo.h"
#include "viz/ejes.h"
#include "viz/rotulo.h"

namespace quimeral::viz {

inline constexpr std::size_t kMuestras = 1200;
inline constexpr std::size_t kMaxEspecies = 8;

// Alive on each sampled line: the lines rise from 0 to the last shown.
struct Curvas {
  std::vector<std::uint64_t> piLineas;
  std::vector<double> pfTotal;
  std::vector<std::int32_t> piEspecies;           // the species drawn
  std::vector<std::vector<double>> pfPorEspecie;  // alive of each, per line
  std::optional<std::uint64_t> oFinal;            // the line that lists nobody
  std::optional<std::uint64_t> oEstable;          // first line of the steady state
  std::optional<std::uint64_t> oTope;             // a cap before either
  std::size_t iInmortales = 0;
};

// The last line shown: iNatural (where the run ends or turns steady) and a
// tenth more, at least kLineasDeMargen lines, or the cap oTope when it
// comes first (0 with -n 0: then line 0 alone is drawn).
std::uint64_t UltimaLineaMostrada(std::uint64_t iNatural, std::optional<std::uint64_t> oTope);

// The lines 0..last shown, sampled: one in every step of them, and the last.
std::vector<std::uint64_t> LineasMuestreadas(std::uint64_t iUltima);

// Counts, for each sampled line, the lives that reach it: a life is added
// by its last line (kNunca: it reaches every line) in constant time.
class Conteo {
 public:
  explicit Conteo(const std::vector<std::uint64_t>& piLineas);
  void Sumar(std::uint64_t iUltimaLinea);
  // How many lives reach each sampled line.
  std::vector<double> Vivos() const;

 private:
  std::uint64_t iPaso_, iUltima_;
  std::vector<std::uint64_t> piHasta_;  // lives reaching samples 0 .. i-1 exactly
};

Curvas ContarVivos(const Mundo& oMundo, const Destinos& oDestinos,
                   std::optional<std::uint64_t> oTope);

// Where the plot's data lies in the picture: all organisms above, the
// species below at their own scale (they are far fewer).
struct Lamina {
  Escala x, y, yEspecies;
};
Lamina LaminaDe(const Curvas& c);

std::string Grafico(const Curvas& c, const Rotulo& oRotulo);

}  // namespace quimeral::viz
