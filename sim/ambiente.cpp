#include "sim/ambiente.h"

#include "random/azar.h"
#include "sim/formula.h"

namespace quimeral {

namespace {

// Two edges iMin + (r mod span), drawn again as a pair until the first is
// below the second. The span wraps at 32 bits, as the bounds do.
void DibujarLado(std::uint32_t iMin, std::uint32_t iMax, std::uint32_t& iDesde,
                 std::uint32_t& iHasta) {
  const std::uint32_t iSpan = iMax - iMin;
  do {
    iDesde = iMin + Azar() % iSpan;
    iHasta = iMin + Azar() % iSpan;
  } while (iDesde >= iHasta);
}

}  // namespace

Retorno Ambiente::Inicializar(std::int32_t iIdNuevo, std::uint32_t iXmin, std::uint32_t iYmin,
                              std::uint32_t iXmax, std::uint32_t iYmax, std::uint32_t L,
                              std::uint32_t N, std::uint32_t X, std::uint32_t Y, std::uint32_t P) {
  if (L > kMaxLongitudFormula) return Retorno::kLongitudExcesiva;
  iId = iIdNuevo;
  // A span below 2 would never end the redraw (or divide by zero); setup
  // refuses such bounds, so here it only leaves an empty rectangle.
  if (iXmax - iXmin < 2 || iYmax - iYmin < 2) {
    iX1 = iY1 = 1;
    iX2 = iY2 = 0;
  } else {
    DibujarLado(iXmin, iXmax, iX1, iX2);
    DibujarLado(iYmin, iYmax, iY1, iY2);
  }
  return CrearFormula(sExpr, oEval, L, N, X, Y, P);
}

}  // namespace quimeral
