// Morris's elementary effects from the responses at the points of its
// design (sensibilidad/morris.h): the step of trajectory r that moves key i
// gives EE = (f(after) - f(before)) / (+-Delta), the change over the unit
// range, signed by the direction of the move. For each key, over the R
// trajectories used: mu the mean of the EE, mu* the mean of |EE|, sigma
// their sample standard deviation (R - 1). A trajectory lacking the
// response at any of its points is left out. mu*'s 95 % interval is a
// bootstrap percentile over the trajectories used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/generador_de_diseno.h"
#include "sensibilidad/morris.h"
#include "sensibilidad/remuestreo.h"

namespace quimeral::sensibilidad {

// Fewest trajectories an estimate is made from: sigma needs two.
inline constexpr std::uint64_t kMinimoDeTrayectorias = 2;

struct EfectoMorris {
  double fMu = 0, fMuEstrella = 0, fSigma = 0;
  std::optional<Intervalo> oMuEstrella;  // none without a bootstrap
};

struct EstimacionMorris {
  Calidad eCalidad = Calidad::kBien;
  std::uint64_t iUsadas = 0;          // trajectories with every response
  std::uint64_t iOmitidas = 0;        // trajectories left out
  std::vector<EfectoMorris> oClaves;  // one a key, when kBien
};

// f holds one response per point of oPlan, in its order. iRemuestras
// bootstrap resamples (0: no interval), drawn from oAzar.
EstimacionMorris EstimarMorris(const PlanMorris& oPlan, const Respuestas& f,
                               std::uint32_t iRemuestras, GeneradorDeDiseno oAzar);

}  // namespace quimeral::sensibilidad
