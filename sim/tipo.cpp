/*
 * Draws and compiles a type's random formula with a zero share for y, refusing an excessive length
 * before changing anything.
 */
#include "sim/tipo.h"

#include "common/resultados.h"
#include "sim/formula.h"

namespace quimeral {

Retorno Tipo::Inicializar(std::int32_t iIdNuevo, std::uint32_t L, std::uint32_t N, std::uint32_t X,
                          std::uint32_t P) {
  if (L > kMaxLongitudFormula) return Retorno::kLongitudExcesiva;
  iId = iIdNuevo;
  return CrearFormula(sExpr, oEval, L, N, X, 0, P);
}

}  // namespace quimeral
