#include "sim/cambios.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "sim/mundo.h"

namespace quimeral {

namespace {

// Below this many materials to evaluate a thread is not worth starting.
constexpr std::size_t kMaterialesPorHilo = 1000;
// Organisms a thread takes at a time.
constexpr std::size_t kOrganismosPorTanda = 256;
// Threads beyond this many are never started.
constexpr std::size_t kMaxHilos = 64;

std::int64_t CambioDe(const Mundo& m, const Organismo& o, float* fTrabajo, std::uint8_t& bFallo) {
  std::int64_t iCambio = 0;
  for (const std::int32_t iMaterial : m.MaterialesDe(o)) {
    const Material& oMaterial = m.pMateriales[static_cast<std::uint32_t>(iMaterial)];
    const float v = m.ValorAmbientes(oMaterial.iX, oMaterial.iY, fTrabajo, bFallo);
    iCambio += m.pTipos[oMaterial.iTipo].Signo(v, fTrabajo, bFallo);
  }
  return iCambio;
}

// Runs Trabajar on the calling thread and on up to iHilos - 1 more.
template <typename F>
void EnHilos(std::size_t iHilos, const F& Trabajar) {
  std::vector<std::thread> oHilos;
  for (std::size_t h = 1; h < iHilos; ++h) {
    try {
      oHilos.emplace_back(Trabajar);
    } catch (const std::exception&) {  // no thread, or no room for one
      break;                           // the threads started so far do the rest
    }
  }
  Trabajar();
  for (std::thread& oHilo : oHilos) oHilo.join();
}

}  // namespace

void CalcularCambios(const Mundo& oMundo, std::span<const std::uint32_t> piOrganismos,
                     std::span<std::int64_t> iCambios, std::size_t iHilos) {
  std::size_t iMateriales = 0;
  for (const std::uint32_t j : piOrganismos) iMateriales += oMundo.pOrganismos[j].iNumMateriales;
  // Every organism's change depends on nothing else, so threads can take
  // small runs of organisms as they become free, with the very same results.
  std::atomic<std::size_t> iSiguiente{0};
  const auto Calcular = [&] {
    float fTrabajo[kCeldasTrabajo];
    std::uint8_t bFallo = 0;
    for (;;) {
      const std::size_t iDesde = iSiguiente.fetch_add(kOrganismosPorTanda);
      if (iDesde >= piOrganismos.size()) return;
      const std::size_t iHasta = std::min(iDesde + kOrganismosPorTanda, piOrganismos.size());
      for (std::size_t k = iDesde; k < iHasta; ++k) {
        iCambios[k] = CambioDe(oMundo, oMundo.pOrganismos[piOrganismos[k]], fTrabajo, bFallo);
      }
    }
  };
  EnHilos(std::clamp<std::size_t>(std::min(iHilos, iMateriales / kMaterialesPorHilo), 1, kMaxHilos),
          Calcular);
}

}  // namespace quimeral
