// The run loop and the stability cycle.
#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <thread>
#include <vector>

#include "sim/mundo.h"

namespace quimeral {

namespace {

// Below this many materials to evaluate a thread is not worth starting.
constexpr std::size_t kMaterialesPorHilo = 1000;
// Organisms a thread takes at a time in the first cycle.
constexpr std::size_t kOrganismosPorTanda = 256;

std::int32_t Acotar(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

float Mundo::ValorAmbientes(std::uint32_t x, std::uint32_t y) {
  return ValorAmbientes(x, y, fTrabajo_, bFallo_);
}

float Mundo::ValorAmbientes(std::uint32_t x, std::uint32_t y, float* fTrabajo,
                            std::uint8_t& bFallo) const {
  // Single-precision additions in environment order. The sum starts at +0
  // and can never become -0 (in round-to-nearest, a sum is -0 only when both
  // addends are), and s + +0 == s for every other s, NaN included: so the
  // +0 of an environment that does not hold the point can be left out.
  float fSuma = 0.0F;
  if (oIndice_.Listo()) {
    for (const std::uint32_t e : oIndice_.Candidatos(x, y)) {
      fSuma += pAmbientes[e].Valor(x, y, fTrabajo, bFallo);
    }
    return fSuma;
  }
  for (std::uint32_t e = 0; e < iNumAmbientes; ++e) {
    fSuma += pAmbientes[e].Valor(x, y, fTrabajo, bFallo);
  }
  return fSuma;
}

std::int64_t Mundo::CambioPorCiclo(const Organismo& o, float* fTrabajo,
                                   std::uint8_t& bFallo) const {
  std::int64_t iCambio = 0;
  for (const std::int32_t iMaterial : MaterialesDe(o)) {
    const Material& m = pMateriales[static_cast<std::uint32_t>(iMaterial)];
    const float v = ValorAmbientes(m.iX, m.iY, fTrabajo, bFallo);
    iCambio += pTipos[m.iTipo].Signo(v, fTrabajo, bFallo);
  }
  return iCambio;
}

void Mundo::PrepararVivos() {
  // Nothing a cycle reads changes after setup but stabilities and alive
  // flags, so each organism's change per cycle is worked out once, here.
  if (!oIndice_.Listo()) oIndice_.Construir(pAmbientes.Todo());
  iNumVivos_ = 0;
  std::size_t iMateriales = 0;
  for (std::uint32_t j = 0; j < iNumOrganismos; ++j) {
    if (pOrganismos[j].bVive != 1) continue;
    const Organismo& o = pOrganismos[j];
    const Especie& e = pEspecies[static_cast<std::uint32_t>(o.iEspecie)];
    oVivos_[iNumVivos_++] = {j, o.iEstabilidad, e.iTolMin, e.iTolMax, 0};
    iMateriales += pOrganismos[j].iNumMateriales;
  }
  // Every organism's change depends on nothing else, so threads can take
  // small runs of organisms as they become free, with the very same results.
  std::atomic<std::size_t> iSiguiente{0};
  const auto Calcular = [this, &iSiguiente] {
    float fTrabajo[kCeldasTrabajo];
    std::uint8_t bFallo = 0;
    for (;;) {
      const std::size_t iDesde = iSiguiente.fetch_add(kOrganismosPorTanda);
      if (iDesde >= iNumVivos_) return;
      const std::size_t iHasta = std::min(iDesde + kOrganismosPorTanda, iNumVivos_);
      for (std::size_t k = iDesde; k < iHasta; ++k) {
        oVivos_[k].iCambio = CambioPorCiclo(pOrganismos[oVivos_[k].iOrganismo], fTrabajo, bFallo);
      }
    }
  };
  const std::size_t iHilos = std::clamp<std::size_t>(
      std::min<std::size_t>(std::thread::hardware_concurrency(), iMateriales / kMaterialesPorHilo),
      1, 64);
  std::vector<std::thread> oHilos;
  for (std::size_t h = 1; h < iHilos; ++h) {
    try {
      oHilos.emplace_back(Calcular);
    } catch (const std::exception&) {  // no thread, or no room for one
      break;                           // the threads started so far do the rest
    }
  }
  Calcular();
  for (std::thread& oHilo : oHilos) oHilo.join();
  bVivosListos_ = true;
}

void Mundo::Ciclo() {
  if (!bVivosListos_) PrepararVivos();
  std::size_t iQuedan = 0;
  for (std::size_t k = 0; k < iNumVivos_; ++k) {
    Vivo v = oVivos_[k];
    // Summed wide: a stability that would pass the 32-bit range has left
    // its band, as it would with exact numbers.
    const std::int64_t iNueva = std::int64_t{v.iEstabilidad} + v.iCambio;
    v.iEstabilidad = Acotar(iNueva);
    Organismo& o = pOrganismos[v.iOrganismo];
    o.iEstabilidad = v.iEstabilidad;
    if (iNueva > v.iTolMax || iNueva < v.iTolMin) {
      o.bVive = 0;
    } else {
      oVivos_[iQuedan++] = v;
    }
  }
  iNumVivos_ = iQuedan;
}

bool Mundo::ImprimirVivos() {
  const auto Imprimir = [this](std::uint32_t j, std::int32_t iEstabilidad) {
    oSalida_.Texto("[");
    oSalida_.Entero(static_cast<std::int32_t>(j));
    oSalida_.Texto(",");
    oSalida_.Entero(iEstabilidad);
    oSalida_.Texto("] ");
  };
  if (bVivosListos_) {
    for (std::size_t k = 0; k < iNumVivos_; ++k) {
      Imprimir(oVivos_[k].iOrganismo, oVivos_[k].iEstabilidad);
    }
    return iNumVivos_ > 0;
  }
  bool bAlguno = false;
  for (std::uint32_t j = 0; j < iNumOrganismos; ++j) {
    if (pOrganismos[j].bVive != 1) continue;
    Imprimir(j, pOrganismos[j].iEstabilidad);
    bAlguno = true;
  }
  return bAlguno;
}

bool Mundo::Ejecutar() {
  for (;;) {
    oSalida_.Texto("\n\nSobreviven: ");
    const bool bAlguno = iNumOrganismos > 0 && ImprimirVivos();
    if (!oSalida_.Vaciar()) return false;
    if (!bAlguno) break;
    Ciclo();
  }
  oSalida_.Texto("\n");
  return oSalida_.Vaciar();
}

}  // namespace quimeral
