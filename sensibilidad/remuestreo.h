// What the estimators share: a response table with holes, the quality of
// an estimate, and the bootstrap's percentile interval.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/generador_de_diseno.h"

namespace quimeral::sensibilidad {

// One response at each point of a design, in the design's order; nothing
// where the point has no such response (it was refused, did not fit in
// memory, or none of its runs ended).
using Respuestas = std::vector<std::optional<double>>;

// Whether an estimate is worth printing.
enum class Calidad {
  kBien,
  kPocasFilas,   // too few base rows or trajectories had the response
  kSinVarianza,  // the response is the same at every point used
};

struct Intervalo {
  double fBajo = 0, fAlto = 0;
};

// The bootstrap's 95 % percentile interval of the statistics in oValores:
// their 2.5 % and 97.5 % quantiles, each between the two nearest sorted
// values at rank q(B - 1) (counted from 0). Sorts oValores; B >= 1.
Intervalo Percentil95(std::vector<double>& oValores);

// Fills oIndices with indices drawn from [0, iDe) with replacement, in order.
void Remuestrear(GeneradorDeDiseno& oAzar, std::uint64_t iDe, std::vector<std::uint64_t>& oIndices);

}  // namespace quimeral::sensibilidad
