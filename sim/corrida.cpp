#include "sim/corrida.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "salida/imprenta.h"
#include "salida/tiempos.h"

namespace quimeral {

namespace {

// The most text a survivor takes on a line: "[", two numbers of up to 11
// characters, "," and "] ".
constexpr std::size_t kCotaSobreviviente = 1 + 11 + 1 + 11 + 2;

// Fates asked of memory this many entries of the list ahead of their use:
// once most have died, those left lie far apart in a large table.
constexpr std::size_t kAdelanto = 16;

// Entry j is in use, and the list is read up to iHasta.
void Adelantar(std::span<const Destino> oTodos, const std::vector<std::uint32_t>& piVivos,
               std::size_t j, std::size_t iHasta) {
  if (j + kAdelanto < iHasta) __builtin_prefetch(&oTodos[piVivos[j + kAdelanto]]);
}

template <typename Texto>
void Sobreviviente(Texto& oTexto, const Destino& d, std::uint64_t k) {
  oTexto.Texto("[");
  oTexto.Entero(static_cast<std::int32_t>(d.iOrganismo));
  oTexto.Texto(",");
  oTexto.Entero(d.EstabilidadEn(k));
  oTexto.Texto("] ");
}

// Keeps, in order, those of piVivos still listed on line k; returns how
// many were dropped.
std::size_t Quedan(std::span<const Destino> oTodos, std::vector<std::uint32_t>& piVivos,
                   std::uint64_t k) {
  // Every entry written and the place moved only for the living: deaths
  // come in no order a branch could guess.
  std::size_t n = 0;
  for (std::size_t j = 0; j < piVivos.size(); ++j) {
    Adelantar(oTodos, piVivos, j, piVivos.size());
    const std::uint32_t i = piVivos[j];
    piVivos[n] = i;
    n += oTodos[i].VivoEn(k) ? 1 : 0;
  }
  const std::size_t iMuertes = piVivos.size() - n;
  piVivos.resize(n);
  return iMuertes;
}

// Prints line k of those of piVivos still listed on it, unless nobody would
// see it, and keeps them alone; returns how many were dropped.
std::size_t ImprimirLinea(Salida& oSalida, std::span<const Destino> oTodos,
                          std::vector<std::uint32_t>& piVivos, std::uint64_t k) {
  if (oSalida.Descarta()) return Quedan(oTodos, piVivos, k);
  oSalida.Texto("\n\nSobreviven: ");
  std::size_t n = 0;
  for (std::size_t j = 0; j < piVivos.size(); ++j) {
    Adelantar(oTodos, piVivos, j, piVivos.size());
    const std::uint32_t i = piVivos[j];
    const Destino& d = oTodos[i];
    if (!d.VivoEn(k)) continue;
    piVivos[n++] = i;
    Sobreviviente(oSalida, d, k);
  }
  const std::size_t iMuertes = piVivos.size() - n;
  piVivos.resize(n);
  return iMuertes;
}

// Quedan on the threads of oImprenta: each piece of the list keeps its
// living at its own start, then the pieces close up in order. In place, as
// the list is long.
std::size_t QuedanEnHilos(Imprenta& oImprenta, std::span<const Destino> oTodos,
                          std::vector<std::uint32_t>& piVivos, std::uint64_t k) {
  // A few pieces a thread, so that a late one holds up little.
  constexpr std::size_t kMinPieza = 256;
  const std::size_t iPorPieza = 4 * oImprenta.Hilos();
  const std::size_t iPieza = std::max(kMinPieza, (piVivos.size() + iPorPieza - 1) / iPorPieza);
  const std::size_t iPiezas = (piVivos.size() + iPieza - 1) / iPieza;
  std::vector<std::size_t> iQuedan(iPiezas);
  std::atomic<std::size_t> iSiguiente{0};
  oImprenta.Repartir([&] {
    for (;;) {
      const std::size_t p = iSiguiente.fetch_add(1);
      if (p >= iPiezas) return;
      const std::size_t iDesde = p * iPieza;
      const std::size_t iHasta = std::min(piVivos.size(), iDesde + iPieza);
      std::size_t n = iDesde;
      for (std::size_t j = iDesde; j < iHasta; ++j) {
        Adelantar(oTodos, piVivos, j, iHasta);
        const std::uint32_t i = piVivos[j];
        piVivos[n] = i;
        n += oTodos[i].VivoEn(k) ? 1 : 0;
      }
      iQuedan[p] = n - iDesde;
    }
  });
  std::size_t n = 0;
  for (std::size_t p = 0; p < iPiezas; ++p) {
    std::memmove(piVivos.data() + n, piVivos.data() + p * iPieza,
                 iQuedan[p] * sizeof(std::uint32_t));
    n += iQuedan[p];
  }
  const std::size_t iMuertes = piVivos.size() - n;
  piVivos.resize(n);
  return iMuertes;
}

// The same on the threads of oImprenta. The blocks only read the list, so a
// block held up may be formatted again by another thread; once every block
// is written the list keeps its survivors, in place: one list, not two, for
// a million organisms.
std::size_t ImprimirLineaEnBloques(Imprenta& oImprenta, Salida& oSalida,
                                   std::span<const Destino> oTodos,
                                   std::vector<std::uint32_t>& piVivos, std::uint64_t k) {
  oSalida.Texto("\n\nSobreviven: ");
  oImprenta.FormatearEnOrden(
      oSalida, piVivos.size(),
      [&](std::size_t iDesde, std::size_t iBytes) {
        return std::min(piVivos.size(), iDesde + iBytes / kCotaSobreviviente);
      },
      [&](std::size_t iDesde, std::size_t iHasta, Bloque& oBloque) {
        for (std::size_t j = iDesde; j < iHasta; ++j) {
          Adelantar(oTodos, piVivos, j, iHasta);
          const Destino& d = oTodos[piVivos[j]];
          if (d.VivoEn(k)) Sobreviviente(oBloque, d, k);
        }
      });
  return QuedanEnHilos(oImprenta, oTodos, piVivos, k);
}

// A line of this many survivors is formatted on the threads.
bool EnBloques(const Salida& oSalida, std::size_t iVivos) {
  return Imprenta::Conviene(oSalida, iVivos * kCotaSobreviviente);
}

// The run ends, at a line that lists nobody, before the first line asked for.
bool DespuesDelFinal(const Destinos& oDestinos, const Tramo& oTramo) {
  const std::optional<std::uint64_t> oFinal = oDestinos.LineaFinal();
  return oFinal && oTramo.iDesde > *oFinal;
}

}  // namespace

Recorrido Prever(const Destinos& oDestinos, const Tramo& oTramo) {
  // Each reason to stop holds from some line on; the run stops at the first
  // line printed where one holds, the reasons tested in the loop's order.
  const std::uint64_t iDesde = oTramo.iDesde;
  if (DespuesDelFinal(oDestinos, oTramo)) return {Final::kExtinta, std::nullopt};
  const auto Desde = [iDesde](std::optional<std::uint64_t> o) {
    return o ? std::optional<std::uint64_t>(std::max(*o, iDesde)) : std::nullopt;
  };
  const std::optional<std::uint64_t> oExtinta = Desde(oDestinos.LineaFinal());
  const std::optional<std::uint64_t> oTope = Desde(oTramo.oHasta.value_or(kUltimaLinea));
  const std::optional<std::uint64_t> oEstable =
      oTramo.bHastaEstable ? Desde(oDestinos.LineaEstable()) : std::nullopt;
  std::optional<std::pair<Final, std::uint64_t>> r;
  for (const auto& [o, e] : {std::pair{oExtinta, Final::kExtinta}, std::pair{oTope, Final::kTope},
                             std::pair{oEstable, Final::kEstable}}) {
    if (o && (!r || *o < r->second)) r = {e, *o};
  }
  return {r->first, r->second};  // there is always the cap
}

Recorrido Ejecutar(const Destinos& oDestinos, Salida& oSalida, const Tramo& oTramo,
                   const Observador& oObservador) {
  if (DespuesDelFinal(oDestinos, oTramo)) {
    oSalida.Texto("\n");
    return {oSalida.Vaciar().Bien() ? Final::kExtinta : Final::kSalidaFallida, std::nullopt};
  }
  TiemposDeEtapas oTiempos;
  const std::span<const Destino> oTodos = oDestinos.Todos();
  const std::optional<std::uint64_t> oEstable = oDestinos.LineaEstable();
  std::vector<std::uint32_t> piVivos(oTodos.size());
  for (std::size_t i = 0; i < piVivos.size(); ++i) piVivos[i] = static_cast<std::uint32_t>(i);
  const std::uint64_t iDesde = oTramo.iDesde;
  // The deaths on the first line printed count against the line before it.
  if (iDesde > 0) Quedan(oTodos, piVivos, iDesde - 1);
  // Threads are started once for every line long enough to use them.
  std::optional<Imprenta> oImprenta;
  if (EnBloques(oSalida, piVivos.size())) {
    oImprenta.emplace(Imprenta::HilosPara(oSalida), oSalida.ComoRepartir().iBytes);
  }
  Recorrido r{Final::kExtinta, iDesde};
  for (std::uint64_t k = iDesde;; ++k) {
    const std::size_t iMuertes =
        oImprenta && oImprenta->Lista() && EnBloques(oSalida, piVivos.size())
            ? ImprimirLineaEnBloques(*oImprenta, oSalida, oTodos, piVivos, k)
            : ImprimirLinea(oSalida, oTodos, piVivos, k);
    r.oUltimaLinea = k;
    if (!oSalida.Vaciar().Bien() || (oObservador && !oObservador({k, piVivos, iMuertes}))) {
      return {Final::kSalidaFallida, k};
    }
    if (k == iDesde) oTiempos.Marcar("first-line");
    if (piVivos.empty()) break;
    if (k >= oTramo.oHasta.value_or(kUltimaLinea)) {  // no line after it has a number
      r.eFinal = Final::kTope;
      break;
    }
    if (oTramo.bHastaEstable && oEstable && k >= *oEstable) {
      r.eFinal = Final::kEstable;
      break;
    }
  }
  oSalida.Texto("\n");
  if (!oSalida.Vaciar().Bien()) r.eFinal = Final::kSalidaFallida;
  oTiempos.Marcar("other-lines");
  return r;
}

}  // namespace quimeral
