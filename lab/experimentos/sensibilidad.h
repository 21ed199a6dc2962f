// Which settings matter: an experiment whose points are a Sobol' (--sobol
// N) or Morris (--morris R) design over the --vary KEY=LO:HI ranges, each
// unit coordinate made the key's integer, and whose points' aggregates are
// the responses of the indices (--sensitivity FILE, --plot).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/resultados.h"
#include "lab/experimentos/agregado.h"
#include "lab/experimentos/diseno.h"
#include "lab/experimentos/opciones_de_experimento.h"
#include "sensibilidad/efectos_morris.h"
#include "sensibilidad/indices_sobol.h"
#include "sensibilidad/morris.h"
#include "sensibilidad/saltelli.h"
#include "viz/rotulo.h"

namespace quimeral::lab {

// Most points of a sensitivity design, as of a sample; most resamples.
inline constexpr std::uint64_t kMaxPuntosDeSensibilidad = kMaxPuntosDeMuestra;
inline constexpr std::uint32_t kMaxRemuestras = 1000000;

// The indices of every response, in the order of kRespuestas.
struct Indices {
  std::vector<sensibilidad::EstimacionSobol> oSobol;
  std::vector<sensibilidad::EstimacionMorris> oMorris;
};

class Sensibilidad {
 public:
  // The design the options ask for; sError says what is wrong.
  static std::optional<Sensibilidad> Crear(const OpcionesDeExperimento& e, std::string& sError);

  bool EsSobol() const { return oSaltelli_.has_value(); }
  // The integer points, in the design's order.
  const Diseno& Puntos() const { return oPuntos_; }
  // Point p's responses, from its aggregate.
  void Anotar(std::uint64_t iPunto, const Agregado& a);
  // The estimates, each response's bootstrap drawing from a stream of its
  // own of the --design-seed (so no estimate depends on another).
  Indices Estimar() const;

  // The --sensitivity file.
  std::string Csv(const Indices& oIndices) const;
  std::string Svg(const Indices& oIndices, const viz::Rotulo& r) const;

 private:
  std::vector<Variacion> oRangos_;
  std::optional<sensibilidad::PlanSaltelli> oSaltelli_;
  std::optional<sensibilidad::PlanMorris> oMorris_;
  std::uint32_t iRemuestras_ = 0;
  std::uint64_t iSemilla_ = 0;
  Diseno oPuntos_;
  std::array<sensibilidad::Respuestas, kRespuestas.size()> oRespuestas_;
};

// The design --sobol or --morris asks for, into o: kRechazado with what is
// wrong, kSinMemoria when its points and responses cannot fit in the memory
// free (refused before they are built).
[[nodiscard]] Resultado HacerSensibilidad(const OpcionesDeExperimento& e,
                                          std::optional<Sensibilidad>& o);

// The header of the --sensitivity file.
std::string CabeceraDeSensibilidad(bool bSobol);

}  // namespace quimeral::lab
