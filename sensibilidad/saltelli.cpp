/*
 * Builds the scrambled base rows of the design once and afterwards answers each coordinate by
 * lookup. The factory checks its arguments, draws one shift per dimension from the seed, then
 * fills the numerators row by row. The k + 2 points of a row are not stored: they are picked out
 * of its two halves when asked for.
 */
#include "sensibilidad/saltelli.h"

#include <boost/random/sobol.hpp>

#include "common/generador_de_diseno.h"
#include "common/traduccion.h"

namespace quimeral::sensibilidad {

namespace {

constexpr std::uint64_t kDenominador = std::uint64_t{1} << kBitsDeCoordenada;

}  // namespace

std::size_t MaxClavesDeSaltelli() { return boost::random::default_sobol_table::max_dimension / 2; }

std::optional<PlanSaltelli> PlanSaltelli::Crear(std::size_t iClaves, std::uint64_t iFilas,
                                                std::uint64_t iSemilla, std::string& sError) {
  if (iClaves == 0 || iClaves > MaxClavesDeSaltelli()) {
    sError = Tr("a Sobol design needs 1 to {0} keys, not {1}", MaxClavesDeSaltelli(), iClaves);
    return std::nullopt;
  }
  if (iFilas == 0) {
    sError = Tr("a Sobol design needs at least one base row");
    return std::nullopt;
  }
  const std::size_t iDimensiones = 2 * iClaves;
  std::vector<std::uint64_t> oDesplazamientos(iDimensiones);
  {
    GeneradorDeDiseno oAzar(iSemilla);
    // Drawn before the first point, so that one shift holds for a whole dimension.
    for (std::uint64_t& d : oDesplazamientos) d = oAzar.Siguiente() >> (64 - kBitsDeCoordenada);
  }
  PlanSaltelli oPlan;
  oPlan.iClaves_ = iClaves;
  oPlan.iFilas_ = iFilas;
  oPlan.oNumeradores_.resize(iFilas * iDimensiones);
  boost::random::sobol oSecuencia(iDimensiones);
  // The engine gives a point's coordinates one after another.
  std::uint64_t* pSiguiente = oPlan.oNumeradores_.data();
  // Dimensions must be the inner loop, or coordinates would be paired with another dimension's
  // shift.
  for (std::uint64_t j = 0; j < iFilas; ++j) {
    for (std::size_t d = 0; d < iDimensiones; ++d) {
      *pSiguiente++ = (oSecuencia() >> (64 - kBitsDeCoordenada)) ^ oDesplazamientos[d];
    }
  }
  return oPlan;
}

Fraccion PlanSaltelli::Coordenada(std::uint64_t p, std::size_t iClave) const {
  const std::uint64_t j = p / PuntosPorFila();
  const std::size_t iLugar = static_cast<std::size_t>(p % PuntosPorFila());
  // With k = 3 a row has 5 points: p = 13 is row 2, place 3, that is AB_1, so key 1 comes from B
  // (the row's numerator 4) and keys 0 and 2 from A.
  const bool bDeB = iLugar == kLugarB || iLugar == LugarAB(iClave);
  const std::uint64_t* pFila = oNumeradores_.data() + j * 2 * iClaves_;
  return {pFila[(bDeB ? iClaves_ : 0) + iClave], kDenominador};
}

}  // namespace quimeral::sensibilidad
