#include "lab/experimentos/objetivo.h"

#include <algorithm>
#include <cmath>

namespace quimeral::lab {

namespace {

// Runs are counted in doubles here; past this any plan is simply "more than K".
constexpr double kMuchas = 1e18;

std::uint64_t Entero(double f) {
  return static_cast<std::uint64_t>(std::ceil(std::min(f, kMuchas)));
}

// Runs for ends_after's t interval to be W wide: (2 t sd / W)^2 that end,
// t with the pilot's degrees of freedom, over the share of runs that end.
std::optional<std::uint64_t> ParaLosFinales(double W, const Cuentas& c) {
  const Momentos& m = c.oFinales;
  const std::optional<double> oSd = m.Desviacion();
  if (m.Cuantos() < kPisoDeFinales || !oSd || *oSd == 0) return std::nullopt;
  const double fMitad = CuantilT975(m.Cuantos() - 1) * *oSd / (W / 2);
  const double fQueAcaban =
      static_cast<double>(m.Cuantos()) / static_cast<double>(c.iCorridas);
  return Entero(std::ceil(fMitad * fMitad) / fQueAcaban);
}

// Runs for the never-end share's interval to be V wide, planned on the
// pilot's share pulled towards 1/2 as the Wilson centre is (so a pilot
// where none or all never end still asks for enough runs):
// 2 z sqrt(q (1 - q) / (n + z^2)) = V.
std::uint64_t ParaLaParte(double V, const Cuentas& c) {
  const double z2 = kZ95 * kZ95;
  const double q = (static_cast<double>(c.iEternas) + z2 / 2) /
                   (static_cast<double>(c.iCorridas) + z2);
  return Entero(std::max(0.0, 4 * z2 * q * (1 - q) / (V * V) - z2));
}

}  // namespace

std::optional<Objetivo> ObjetivoDe(const PedidoDeExperimento& o) {
  const OpcionesDeExperimento& e = o.oExperimento;
  if (!e.ConObjetivo()) return std::nullopt;
  return Objetivo{e.oAnchoIc, e.oAnchoNunca, o.oReplicas.value_or(kMinimoConObjetivo)};
}

std::optional<std::uint64_t> CorridasPedidas(const Objetivo& o, const Cuentas& oPiloto) {
  if (oPiloto.iCorridas == 0) return std::nullopt;
  std::uint64_t n = kPiloto;
  if (o.oAnchoFinal) {
    const std::optional<std::uint64_t> e = ParaLosFinales(*o.oAnchoFinal, oPiloto);
    if (!e) return std::nullopt;
    n = std::max(n, *e);
  }
  if (o.oAnchoNunca) n = std::max(n, ParaLaParte(*o.oAnchoNunca, oPiloto));
  return n;
}

std::optional<Intervalo> IntervaloDeFinales(const Momentos& m, bool bConObjetivo) {
  if (bConObjetivo && m.Cuantos() < kPisoDeFinales) return std::nullopt;
  const std::optional<double> oSd = m.Desviacion();
  if (!oSd || *oSd == 0) return std::nullopt;
  return m.IntervaloT();
}

std::string_view Meta(const Objetivo& o, std::optional<std::uint64_t> oPedidas,
                      const Cuentas& oTodas) {
  bool bCumple = oTodas.iCorridas > 0;
  if (bCumple && o.oAnchoFinal) {
    const std::optional<Intervalo> t = IntervaloDeFinales(oTodas.oFinales, true);
    bCumple = t && t->fAlto - t->fBajo <= *o.oAnchoFinal;
  }
  if (bCumple && o.oAnchoNunca) {
    const Intervalo w = Wilson(oTodas.iEternas, oTodas.iCorridas);
    bCumple = w.fAlto - w.fBajo <= *o.oAnchoNunca;
  }
  if (bCumple) return "met";
  return !oPedidas || *oPedidas > o.Segunda() ? "cap" : "missed";
}

}  // namespace quimeral::lab
