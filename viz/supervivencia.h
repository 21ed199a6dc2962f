// The plot of a sweep: over the seeds, the share of worlds in which someone
// is still alive after k cycles (a survival curve), the share that never
// end, and how many worlds end after each number of cycles.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "viz/ejes.h"
#include "viz/rotulo.h"

namespace quimeral::viz {

// Most bars of the distribution of ends.
inline constexpr std::uint64_t kMaxBarras = 40;

struct Supervivencia {
  std::vector<std::uint64_t> piLineas;  // sampled lines from 0
  std::vector<double> pfVivos;          // share of worlds with someone on each
  std::uint64_t iMundos = 0;
  std::uint64_t iEternos = 0;           // worlds that never end
  std::uint64_t iAnchoBarra = 1;        // lines a bar of the distribution covers
  std::vector<std::uint64_t> piBarras;  // worlds ending in each bar's lines
};

// piFinales: each world's ends_after (the line that lists nobody), kNunca
// for a world that never ends.
Supervivencia Sobrevivir(std::span<const std::uint64_t> piFinales);

// Where the data lies: the survival panel above, the distribution below.
struct LaminaDeBarrido {
  Escala x, yVivos, yBarras;
};
LaminaDeBarrido LaminaDe(const Supervivencia& s);

std::string GraficoDeBarrido(const Supervivencia& s, const Rotulo& oRotulo);

}  // namespace quimeral::viz
