#include "sim/cambios.h"

#include <algorithm>
#include <atomic>

#include "hilos/hilos.h"
#include "sim/lotes.h"
#include "sim/mundo.h"
#include "sim/puntos_repetidos.h"

namespace quimeral {

namespace {

// Below this many materials to evaluate a thread is not worth starting.
constexpr std::size_t kMaterialesPorHilo = 1000;
// Organisms a thread takes at a time when it works them one by one.
constexpr std::size_t kOrganismosPorTanda = 256;
// Materials of the organisms a thread takes at a time in batches: enough to
// fill the cells of the environments' grid, and shorter runs (down to the
// smaller figure) when that keeps every thread busy with several runs.
constexpr std::size_t kMaterialesPorLote = 12288;
constexpr std::size_t kMinMaterialesPorLote = 4096;
// On one thread longer runs still: fewer, longer runs of each environment's
// points, and a single scratch to hold them.
constexpr std::size_t kMaterialesPorLoteEnUnHilo = 32768;
constexpr std::size_t kTandasPorHilo = 4;
// Below this many (material, environment) pairs the batches do not pay for
// sorting the materials: each is worked out on its own.
constexpr std::uint64_t kParesParaLotes = 5'000'000;
// On one thread there are no threads to start and the batches pay sooner:
// a sweep's worlds, or a process pinned to one core.
constexpr std::uint64_t kParesParaLotesEnUnHilo = 100'000;

// Materials asked of memory ahead of their use when gathered in batches.
constexpr std::size_t kAdelanto = 16;

std::int64_t CambioDe(const Mundo& m, const Organismo& o, float* fTrabajo, std::uint8_t& bFallo) {
  std::int64_t iCambio = 0;
  for (const std::int32_t iMaterial : m.MaterialesDe(o)) {
    const Material& oMaterial = m.pMateriales[static_cast<std::uint32_t>(iMaterial)];
    const float v = m.ValorAmbientes(oMaterial.iX, oMaterial.iY, fTrabajo, bFallo);
    iCambio += m.pTipos[oMaterial.iTipo].Signo(v, fTrabajo, bFallo);
  }
  return iCambio;
}

void CambiosUnoAUno(const Mundo& m, std::span<Destino> oDestinos) {
  float fTrabajo[kCeldasTrabajo];
  std::uint8_t bFallo = 0;
  for (Destino& d : oDestinos)
    d.iCambio = CambioDe(m, m.pOrganismos[d.iOrganismo], fTrabajo, bFallo);
}

// The changes of a run of organisms through batches: every material's
// point and type gathered, the sums worked out cell by cell (or read from
// the distinct points), the signs type by type (or read likewise).
void CambiosEnLotes(const Mundo& m, const PuntosRepetidos& oRepetidos, std::span<Destino> oDestinos,
                    Lotes& oLotes) {
  std::size_t n = 0;
  for (const Destino& d : oDestinos) n += m.pOrganismos[d.iOrganismo].iNumMateriales;
  if (!oLotes.Preparar(m, n)) {
    CambiosUnoAUno(m, oDestinos);
    return;
  }
  // The materials' numbers first, then the materials, each asked of memory
  // a few ahead of its use: they lie anywhere in a large table.
  std::size_t i = 0;
  for (const Destino& d : oDestinos) {
    for (const std::int32_t iMaterial : m.MaterialesDe(m.pOrganismos[d.iOrganismo])) {
      oLotes.piX[i++] = static_cast<std::uint32_t>(iMaterial);
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (k + kAdelanto < n) __builtin_prefetch(&m.pMateriales[oLotes.piX[k + kAdelanto]]);
    const Material& oMaterial = m.pMateriales[oLotes.piX[k]];
    oLotes.piX[k] = oMaterial.iX;
    oLotes.piY[k] = oMaterial.iY;
    oLotes.piTipo[k] = oMaterial.iTipo;
  }
  if (oRepetidos.HaySignos()) {
    for (std::size_t k = 0; k < n; ++k) {
      oLotes.iSigno[k] = oRepetidos.Signo(oLotes.piX[k], oLotes.piY[k], oLotes.piTipo[k]);
    }
  } else {
    if (oRepetidos.HaySumas()) {
      for (std::size_t k = 0; k < n; ++k) {
        oLotes.fSuma[k] = oRepetidos.Suma(oLotes.piX[k], oLotes.piY[k]);
      }
    } else {
      oLotes.SumarPorCeldas(m, n);
    }
    oLotes.SignosPorTipo(m, n);
  }
  i = 0;
  for (Destino& d : oDestinos) {
    std::int64_t iCambio = 0;
    const std::uint32_t iFin = m.pOrganismos[d.iOrganismo].iNumMateriales;
    for (std::uint32_t q = 0; q < iFin; ++q) iCambio += oLotes.iSigno[i++];
    d.iCambio = iCambio;
  }
}

// Where each run of batches starts, and the end: runs of whole organisms
// with about the same number of materials. False when there is no room.
bool Cortar(const Mundo& m, std::span<const Destino> oDestinos, std::size_t iMateriales,
            std::size_t iHilos, Arreglo<std::size_t>& iCortes) {
  const std::size_t iPorTanda =
      std::clamp(iMateriales / (iHilos * kTandasPorHilo), kMinMaterialesPorLote,
                 iHilos <= 1 ? kMaterialesPorLoteEnUnHilo : kMaterialesPorLote);
  if (!iCortes.Reservar(iMateriales / iPorTanda + 2)) return false;
  std::size_t iNum = 0;
  std::size_t iEnTanda = iPorTanda;  // a run starts at the first organism
  for (std::size_t k = 0; k < oDestinos.size(); ++k) {
    if (iEnTanda >= iPorTanda) {
      iCortes[iNum++] = k;
      iEnTanda = 0;
    }
    iEnTanda += m.pOrganismos[oDestinos[k].iOrganismo].iNumMateriales;
  }
  iCortes[iNum++] = oDestinos.size();
  return iCortes.Redimensionar(iNum);
}

}  // namespace

void CalcularCambios(const Mundo& oMundo, std::span<Destino> oDestinos, std::size_t iHilos) {
  CalcularCambios(oMundo, oDestinos, iHilos, Camino::kSegunTamano);
}

void CalcularCambios(const Mundo& oMundo, std::span<Destino> oDestinos, std::size_t iHilos,
                     Camino eCamino) {
  std::size_t iMateriales = 0;
  for (const Destino& d : oDestinos) iMateriales += oMundo.pOrganismos[d.iOrganismo].iNumMateriales;
  if (eCamino == Camino::kSegunTamano) {
    iHilos = std::min(iHilos, iMateriales / kMaterialesPorHilo);
    const std::uint64_t iPares = std::uint64_t{iMateriales} * oMundo.iNumAmbientes;
    eCamino = iPares >= (iHilos <= 1 ? kParesParaLotesEnUnHilo : kParesParaLotes)
                  ? Camino::kLotes
                  : Camino::kUnoAUno;
  }
  iHilos = std::clamp<std::size_t>(iHilos, 1, kTopeDeHilos);
  // Every organism's change depends on nothing else, so threads can take
  // runs of organisms as they become free, with the very same results.
  // The batches find the candidate environments of a point through the grid.
  Arreglo<std::size_t> iCortes;
  if (eCamino != Camino::kLotes || !oMundo.Indice().Listo() ||
      !Cortar(oMundo, oDestinos, iMateriales, iHilos, iCortes)) {
    std::atomic<std::size_t> iSiguiente{0};
    EnHilos(iHilos, [&] {
      for (;;) {
        const std::size_t iDesde = iSiguiente.fetch_add(kOrganismosPorTanda);
        if (iDesde >= oDestinos.size()) return;
        const std::size_t iCuantos = std::min(kOrganismosPorTanda, oDestinos.size() - iDesde);
        CambiosUnoAUno(oMundo, oDestinos.subspan(iDesde, iCuantos));
      }
    });
    return;
  }
  PuntosRepetidos oRepetidos;
  oRepetidos.Construir(oMundo, oDestinos, iMateriales, iHilos);
  std::atomic<std::size_t> iSiguiente{0};
  EnHilos(iHilos, [&] {
    Lotes oLotes;
    for (;;) {
      const std::size_t r = iSiguiente.fetch_add(1);
      if (r + 1 >= iCortes.size()) return;
      const std::size_t iCuantos = iCortes[r + 1] - iCortes[r];
      CambiosEnLotes(oMundo, oRepetidos, oDestinos.subspan(iCortes[r], iCuantos), oLotes);
    }
  });
}

}  // namespace quimeral
