#include "sim/formula.h"

#include <cstring>

#include "common/resultados.h"
#include "random/generador.h"

namespace quimeral {

Retorno CrearFormula(char* sExpr, Evaluador& oEval, std::uint32_t L, std::uint32_t N,
                     std::uint32_t X, std::uint32_t Y, std::uint32_t P) {
  Generador oGenerador;
  if (oGenerador.CrearAlfabeto(N, X, Y, P) != Retorno::kHecho) {
    sExpr[0] = '\0';
    oEval.Compilar(sExpr, 0.0F, 0.0F);
    return Retorno::kRechazado;
  }
  oGenerador.GenerarExpresion(N, X, Y, P, L);
  std::memcpy(sExpr, oGenerador.sExpr, sizeof oGenerador.sExpr);
  // A generated formula is already in normal form, so compiling leaves
  // sExpr as drawn.
  oEval.Compilar(sExpr, 0.0F, 0.0F);
  return Retorno::kHecho;
}

}  // namespace quimeral
