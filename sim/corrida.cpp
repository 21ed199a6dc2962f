#include "sim/corrida.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quimeral {

namespace {

// Keeps, in order, those of piVivos still listed on line k, and prints
// each as it goes unless nobody would see it; returns how many were dropped.
std::size_t ImprimirLinea(Salida& oSalida, std::span<const Destino> oTodos,
                          std::vector<std::uint32_t>& piVivos, std::uint64_t k) {
  const bool bImprimir = !oSalida.Descarta();
  if (bImprimir) oSalida.Texto("\n\nSobreviven: ");
  std::size_t n = 0;
  for (const std::uint32_t i : piVivos) {
    const Destino& d = oTodos[i];
    if (!d.VivoEn(k)) continue;
    piVivos[n++] = i;
    if (!bImprimir) continue;
    oSalida.Texto("[");
    oSalida.Entero(static_cast<std::int32_t>(d.iOrganismo));
    oSalida.Texto(",");
    oSalida.Entero(d.EstabilidadEn(k));
    oSalida.Texto("] ");
  }
  const std::size_t iMuertes = piVivos.size() - n;
  piVivos.resize(n);
  return iMuertes;
}

}  // namespace

std::optional<Recorrido> Prever(const Destinos& oDestinos, const Tramo& oTramo) {
  // Each reason to stop holds from some line on; the run stops at the first
  // line printed where one holds, the reasons tested in the loop's order.
  const std::uint64_t iDesde = oTramo.iDesde;
  const auto Desde = [iDesde](std::optional<std::uint64_t> o) {
    return o ? std::optional<std::uint64_t>(std::max(*o, iDesde)) : std::nullopt;
  };
  const std::optional<std::uint64_t> oExtinta = Desde(oDestinos.LineaFinal());
  const std::optional<std::uint64_t> oTope = Desde(oTramo.oHasta);
  const std::optional<std::uint64_t> oEstable =
      oTramo.bHastaEstable ? Desde(oDestinos.LineaEstable()) : std::nullopt;
  std::optional<Recorrido> r;
  for (const auto& [o, e] : {std::pair{oExtinta, Final::kExtinta}, std::pair{oTope, Final::kTope},
                             std::pair{oEstable, Final::kEstable}}) {
    if (o && (!r || *o < r->iUltimaLinea)) r = Recorrido{e, *o};
  }
  return r;
}

Recorrido Ejecutar(const Destinos& oDestinos, Salida& oSalida, const Tramo& oTramo,
                   const Observador& oObservador) {
  const std::span<const Destino> oTodos = oDestinos.Todos();
  const std::optional<std::uint64_t> oEstable = oDestinos.LineaEstable();
  std::vector<std::uint32_t> piVivos(oTodos.size());
  for (std::size_t i = 0; i < piVivos.size(); ++i) piVivos[i] = static_cast<std::uint32_t>(i);
  const std::uint64_t iDesde = oTramo.iDesde;
  // The deaths on the first line printed count against the line before it.
  if (iDesde > 0) {
    Salida oNadie{Salida::Descarte{}};
    ImprimirLinea(oNadie, oTodos, piVivos, iDesde - 1);
  }
  Recorrido r{Final::kExtinta, iDesde};
  for (std::uint64_t k = iDesde;; ++k) {
    const std::size_t iMuertes = ImprimirLinea(oSalida, oTodos, piVivos, k);
    r.iUltimaLinea = k;
    if (!oSalida.Vaciar() || (oObservador && !oObservador({k, piVivos, iMuertes}))) {
      return {Final::kSalidaFallida, k};
    }
    if (piVivos.empty()) break;
    if (oTramo.oHasta && k >= *oTramo.oHasta) {
      r.eFinal = Final::kTope;
      break;
    }
    if (oTramo.bHastaEstable && oEstable && k >= *oEstable) {
      r.eFinal = Final::kEstable;
      break;
    }
  }
  oSalida.Texto("\n");
  if (!oSalida.Vaciar()) r.eFinal = Final::kSalidaFallida;
  return r;
}

}  // namespace quimeral
