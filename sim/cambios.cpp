#include "sim/cambios.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace quimeral {

namespace {

// Below this many materials to evaluate a thread is not worth starting.
constexpr std::size_t kMaterialesPorHilo = 1000;
// Organisms a thread takes at a time.
constexpr std::size_t kOrganismosPorTanda = 256;

}  // namespace

void CalcularCambios(const Mundo& oMundo, std::span<Destino> oDestinos, std::size_t iHilos) {
  std::size_t iMateriales = 0;
  for (const Destino& d : oDestinos) iMateriales += oMundo.pOrganismos[d.iOrganismo].iNumMateriales;
  // Every organism's change depends on nothing else, so threads can take
  // small runs of organisms as they become free, with the very same results.
  std::atomic<std::size_t> iSiguiente{0};
  const auto Calcular = [&] {
    float fTrabajo[kCeldasTrabajo];
    std::uint8_t bFallo = 0;
    for (;;) {
      const std::size_t iDesde = iSiguiente.fetch_add(kOrganismosPorTanda);
      if (iDesde >= oDestinos.size()) return;
      const std::size_t iHasta = std::min(iDesde + kOrganismosPorTanda, oDestinos.size());
      for (std::size_t k = iDesde; k < iHasta; ++k) {
        Destino& d = oDestinos[k];
        d.iCambio = oMundo.CambioPorCiclo(oMundo.pOrganismos[d.iOrganismo], fTrabajo, bFallo);
      }
    }
  };
  const std::size_t iUsados =
      std::clamp<std::size_t>(std::min(iHilos, iMateriales / kMaterialesPorHilo), 1, 64);
  std::vector<std::thread> oHilos;
  for (std::size_t h = 1; h < iUsados; ++h) {
    try {
      oHilos.emplace_back(Calcular);
    } catch (const std::exception&) {  // no thread, or no room for one
      break;                           // the threads started so far do the rest
    }
  }
  Calcular();
  for (std::thread& oHilo : oHilos) oHilo.join();
}

}  // namespace quimeral
