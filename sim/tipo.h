// A material type: a random formula of x alone, whose sign at the summed
// environment value moves the stability of an organism up or down.
#pragma once

#include <cstdint>

#include "common/resultados.h"
#include "expr/evaluador.h"
#include "random/generador.h"

namespace quimeral {

struct Tipo {
  char sExpr[kLargoMaxFormula + 1];
  Evaluador oEval;
  std::int32_t iId;

  // A formula of x of length setting L from the shares N, X, P, compiled:
  // kHecho; kLongitudExcesiva (nothing changed, nothing drawn) for L past
  // kMaxLongitudFormula; kRechazado when the shares do not add up to 100.
  Retorno Inicializar(std::int32_t iIdNuevo, std::uint32_t L, std::uint32_t N, std::uint32_t X,
                      std::uint32_t P);

  // +1 when the formula is above 0 at x = v; otherwise (0, -0, not a
  // number) -1.
  int Signo(float v) { return Signo(v, oEval.fValores, oEval.bError); }
  int Signo(float v, float* fTrabajo, std::uint8_t& bFallo) const {
    return oEval.Calcular(v, 0.0F, fTrabajo, bFallo) > 0.0F ? 1 : -1;
  }
};

}  // namespace quimeral
