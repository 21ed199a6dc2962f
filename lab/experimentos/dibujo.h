// --plot for an experiment: gathers, point by point as each is closed,
// what its picture needs (every point's aggregate for one or two varied
// keys; the curves of the first few points otherwise), and draws it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/resultados.h"
#include "lab/experimentos/agregado.h"
#include "lab/experimentos/curvas.h"
#include "lab/experimentos/opciones_de_experimento.h"
#include "lab/experimentos/plan.h"
#include "viz/experimentos.h"

namespace quimeral::lab {

// Most points of a grid drawn point by point (one or two varied keys).
inline constexpr std::uint64_t kMaxPuntosDibujados = 10000;

enum class Lamina { kUnaClave, kDosClaves, kCurvas };
Lamina LaminaDelExperimento(const OpcionesDeExperimento& e);

class Dibujo {
 public:
  Dibujo(const Plan& p, const OpcionesDeExperimento& e)
      : p_(p),
        eLamina_(LaminaDelExperimento(e)),
        bLogX_(e.bLogX),
        sElegidos_(e.sPuntosDibujados),
        oElegidos_(e.oPuntosDibujados) {}
  // Whether the picture can be drawn as asked: a log axis (--log-x) needs
  // the first key's values positive, the points picked (--plot-points)
  // small multiples and points of the design. Checked before the first run.
  [[nodiscard]] Resultado Revisar() const;
  // The runs' fates are needed for the small multiples.
  bool NecesitaCurvas() const { return eLamina_ == Lamina::kCurvas; }
  void Anotar(std::uint64_t iPunto, const Agregado& a, const Curvas& c);
  std::string Svg(const viz::Rotulo& r) const;

 private:
  [[nodiscard]] Resultado RevisarElegidos() const;
  bool Dibujado(std::uint64_t iPunto) const;
  void Omitir(std::uint64_t iPunto);

  const Plan& p_;
  Lamina eLamina_;
  bool bLogX_;
  std::string sElegidos_;                 // --plot-points, as written
  std::vector<std::uint64_t> oElegidos_;  // its points, ascending; none: the first ones
  std::vector<viz::PuntoDeExperimento> oPuntos_;
  std::vector<viz::CurvaDePunto> oCurvas_;
  std::vector<viz::Tramo> oOmitidos_;  // points that ran, without a panel
  viz::Respuesta oRespuesta_;          // beside the curves, for two keys or more
};

}  // namespace quimeral::lab
