#include "sim/ambiente.h"

#include <cstring>

#include "random/azar.h"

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

int CrearFormula(char* sExpr, Evaluador& oEval, std::uint32_t L, std::uint32_t N, std::uint32_t X,
                 std::uint32_t Y, std::uint32_t P) {
  Generador oGenerador;
  if (oGenerador.CrearAlfabeto(N, X, Y, P) != kHecho) {
    sExpr[0] = '\0';
    oEval.Compilar(sExpr, 0.0F, 0.0F);
    return kRechazado;
  }
  oGenerador.GenerarExpresion(N, X, Y, P, L);
  std::memcpy(sExpr, oGenerador.sExpr, sizeof oGenerador.sExpr);
  // A generated formula is already in normal form, so compiling leaves
  // sExpr as drawn.
  oEval.Compilar(sExpr, 0.0F, 0.0F);
  return kHecho;
}

int Ambiente::Inicializar(std::int32_t iIdNuevo, std::uint32_t iXmin, std::uint32_t iYmin,
                          std::uint32_t iXmax, std::uint32_t iYmax, std::uint32_t L,
                          std::uint32_t N, std::uint32_t X, std::uint32_t Y, std::uint32_t P) {
  if (L > kMaxLongitudFormula) return kLongitudExcesiva;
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

int Tipo::Inicializar(std::int32_t iIdNuevo, std::uint32_t L, std::uint32_t N, std::uint32_t X,
                      std::uint32_t P) {
  if (L > kMaxLongitudFormula) return kLongitudExcesiva;
  iId = iIdNuevo;
  return CrearFormula(sExpr, oEval, L, N, X, 0, P);
}

}  // namespace quimeral
