// The random formula of an environment or of a material type: drawn by the
// builder from four shares and compiled at once.
#pragma once

#include <cstdint>

#include "common/resultados.h"
#include "expr/evaluador.h"

namespace quimeral {

// Draws a formula of length setting L from the shares N, X, Y, P into
// `sExpr` (kLargoMaxFormula + 1 characters) and compiles it into `oEval`.
// Returns kHecho, or kRechazado (sExpr empty, compiled as such) when the
// shares do not add up to 100.
Retorno CrearFormula(char* sExpr, Evaluador& oEval, std::uint32_t L, std::uint32_t N,
                     std::uint32_t X, std::uint32_t Y, std::uint32_t P);

}  // namespace quimeral
