// Sobol' indices from the responses at the points of Saltelli's design
// (sensibilidad/saltelli.h): for each key i, over the n base rows used,
//   S1_i = (1/n) sum f(B) (f(AB_i) - f(A)) / V     (Saltelli et al. 2010)
//   ST_i = (1/2n) sum (f(A) - f(AB_i))^2 / V       (Jansen 1999)
// V being the variance (divided by 2n) of the 2n values f(A) and f(B). In
// S1, f(B) is taken about f0, the mean of those 2n values: the sum of the
// changes f(AB_i) - f(A) is 0 on average, so this leaves the estimate's
// expectation as it is and takes out a noise that grows with f0 (a
// response far from 0, as most means of worlds are).
// A base row lacking the response at any of its points is left out. The
// 95 % intervals are bootstrap percentiles: the n base rows used are
// resampled with replacement and every index worked out again, V too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/generador_de_diseno.h"
#include "sensibilidad/remuestreo.h"

namespace quimeral::sensibilidad {

// Fewest base rows an estimate is made from.
inline constexpr std::uint64_t kMinimoDeFilasSobol = 10;

struct IndiceSobol {
  double fS1 = 0, fST = 0;
  std::optional<Intervalo> oS1, oST;  // none without a bootstrap
};

struct EstimacionSobol {
  Calidad eCalidad = Calidad::kBien;
  std::uint64_t iUsadas = 0;         // base rows with every response
  std::uint64_t iOmitidas = 0;       // base rows left out
  std::vector<IndiceSobol> oClaves;  // one a key, when kBien
};

// f holds iFilas * (iClaves + 2) responses in the design's order.
// iRemuestras bootstrap resamples (0: no intervals), drawn from oAzar.
EstimacionSobol EstimarSobol(std::size_t iClaves, std::uint64_t iFilas, const Respuestas& f,
                             std::uint32_t iRemuestras, GeneradorDeDiseno oAzar);

}  // namespace quimeral::sensibilidad
