/*
 * Draws a whole Morris design up front and then answers questions about it from three flat tables,
 * where trajectory r owns the k entries from r * k. Points are not stored: a coordinate is worked
 * out from the key's starting level and the step that moves it. The order of the draws in Crear is
 * part of the result, as changing it changes the plan a seed gives.
 */
#include "sensibilidad/morris.h"

#include <utility>

#include "common/generador_de_diseno.h"
#include "common/traduccion.h"

namespace quimeral::sensibilidad {

std::optional<PlanMorris> PlanMorris::Crear(std::size_t iClaves, std::uint64_t iTrayectorias,
                                            std::uint32_t iNiveles, std::uint64_t iSemilla,
                                            std::string& sError) {
  if (iClaves == 0 || iTrayectorias == 0) {
    sError = Tr("a Morris design needs at least one key and one trajectory");
    return std::nullopt;
  }
  if (iNiveles < 2 || iNiveles > kMaxNiveles || iNiveles % 2 != 0) {
    sError =
        Tr("Morris levels must be an even number from 2 to {0} (the jump is half the "
           "levels), not {1}",
           kMaxNiveles, iNiveles);
    return std::nullopt;
  }
  PlanMorris oPlan;
  oPlan.iClaves_ = iClaves;
  oPlan.iTrayectorias_ = iTrayectorias;
  oPlan.iNiveles_ = iNiveles;
  oPlan.oInicios_.resize(iTrayectorias * iClaves);
  oPlan.oOrdenes_.resize(iTrayectorias * iClaves);
  oPlan.oPasos_.resize(iTrayectorias * iClaves);
  GeneradorDeDiseno oAzar(iSemilla);
  for (std::uint64_t r = 0; r < iTrayectorias; ++r) {
    std::uint16_t* pInicios = oPlan.oInicios_.data() + r * iClaves;
    std::uint32_t* pOrden = oPlan.oOrdenes_.data() + r * iClaves;
    std::uint32_t* pPasos = oPlan.oPasos_.data() + r * iClaves;
    for (std::size_t i = 0; i < iClaves; ++i) {
      // At the largest P, 65536, the top level is 65535, which still fits.
      pInicios[i] = static_cast<std::uint16_t>(oAzar.Menor(iNiveles));
      pOrden[i] = static_cast<std::uint32_t>(i);
    }
    // With one key there is nothing to shuffle and no draw is made; zero keys, which would wrap
    // this start, were refused above.
    for (std::size_t i = iClaves - 1; i > 0; --i) {
      std::swap(pOrden[i], pOrden[oAzar.Menor(i + 1)]);
    }
    // The inverse of the order, so a point needs no search: order 2, 0, 1 gives key 2 step 1, key
    // 0 step 2 and key 1 step 3.
    for (std::size_t m = 0; m < iClaves; ++m) pPasos[pOrden[m]] = static_cast<std::uint32_t>(m + 1);
  }
  return oPlan;
}

std::uint32_t PlanMorris::NivelInicial(std::uint64_t r, std::size_t iClave) const {
  return oInicios_[r * iClaves_ + iClave];
}

bool PlanMorris::Sube(std::uint64_t r, std::size_t m) const {
  return NivelInicial(r, ClaveDelPaso(r, m)) < iNiveles_ / 2;
}

std::size_t PlanMorris::ClaveDelPaso(std::uint64_t r, std::size_t m) const {
  // Steps count from 1, so m = 0, the starting point, must not be asked for.
  return oOrdenes_[r * iClaves_ + m - 1];
}

Fraccion PlanMorris::Coordenada(std::uint64_t p, std::size_t iClave) const {
  const std::uint64_t r = p / PuntosPorTrayectoria();
  const std::size_t m = static_cast<std::size_t>(p % PuntosPorTrayectoria());
  const std::uint32_t iInicio = NivelInicial(r, iClave);
  // Point m comes after m steps; at m = 0 no key has moved. With k = 3, point 6 is point 2 of
  // trajectory 1.
  const bool bMovida = oPasos_[r * iClaves_ + iClave] <= m;
  std::uint32_t iNivel = iInicio;
  // With P = 4, levels 0 and 1 go to 2 and 3, and back down from there. This test must match the
  // one in Sube, which gives the effects their sign.
  if (bMovida) iNivel = iInicio < iNiveles_ / 2 ? iInicio + iNiveles_ / 2 : iInicio - iNiveles_ / 2;
  return {iNivel, iNiveles_ - 1};
}

}  // namespace quimeral::sensibilidad
