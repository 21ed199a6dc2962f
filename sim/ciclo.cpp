// The run loop and the stability cycle.
#include <algorithm>
#include <limits>
#include <thread>

#include "sim/cambios.h"
#include "sim/mundo.h"

namespace quimeral {

namespace {

// Living organisms whose changes are worked out together when there is no
// room for all of them at once.
constexpr std::size_t kVivosPorBloque = 1024;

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

void Mundo::PrepararVivos() {
  // Nothing a cycle reads changes after setup but stabilities and alive
  // flags, so each organism's change per cycle is worked out once, here.
  if (!oIndice_.Listo()) oIndice_.Construir(pAmbientes.Todo());
  iNumVivos_ = 0;
  for (std::uint32_t j = 0; j < iNumOrganismos; ++j) {
    if (pOrganismos[j].bVive != 1) continue;
    const Organismo& o = pOrganismos[j];
    const Especie& e = pEspecies[static_cast<std::uint32_t>(o.iEspecie)];
    oVivos_[iNumVivos_++] = {j, o.iEstabilidad, e.iTolMin, e.iTolMax, 0};
  }
  // All the living at once when there is room for their ids and changes,
  // else a small block at a time.
  Arreglo<std::uint32_t> piIds;
  Arreglo<std::int64_t> iCambios;
  std::uint32_t piIdsBloque[kVivosPorBloque];
  std::int64_t iCambiosBloque[kVivosPorBloque];
  std::span<std::uint32_t> oIds(piIdsBloque);
  std::span<std::int64_t> oCambios(iCambiosBloque);
  if (piIds.Reservar(iNumVivos_) && iCambios.Reservar(iNumVivos_)) {
    oIds = piIds.Todo();
    oCambios = iCambios.Todo();
  }
  const std::size_t iHilos = std::max(1U, std::thread::hardware_concurrency());
  for (std::size_t iDesde = 0; iDesde < iNumVivos_; iDesde += oIds.size()) {
    const std::size_t n = std::min(oIds.size(), iNumVivos_ - iDesde);
    for (std::size_t k = 0; k < n; ++k) oIds[k] = oVivos_[iDesde + k].iOrganismo;
    CalcularCambios(*this, oIds.first(n), oCambios.first(n), iHilos);
    for (std::size_t k = 0; k < n; ++k) oVivos_[iDesde + k].iCambio = oCambios[k];
  }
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
