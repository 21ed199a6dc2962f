// An environment: a rectangle of the world's plane, edges included, that
// carries a random formula of x and y. Its value at a point is the formula's
// value there inside the rectangle, and 0 outside.
#pragma once

#include <cstdint>

#include "common/resultados.h"
#include "expr/evaluador.h"
#include "random/generador.h"

namespace quimeral {

struct Ambiente {
  std::int32_t iId;
  std::uint32_t iX1;  // smallest x inside
  std::uint32_t iY1;
  std::uint32_t iX2;  // largest x inside
  std::uint32_t iY2;
  char sExpr[kLargoMaxFormula + 1];
  Evaluador oEval;

  // Draws the rectangle within the bounds (spans of at least 2), then a
  // formula of length setting L from the shares N, X, Y, P, and compiles it.
  // kHecho; kLongitudExcesiva (nothing changed, nothing drawn) for L past
  // kMaxLongitudFormula; kRechazado when the shares do not add up to 100.
  Retorno Inicializar(std::int32_t iIdNuevo, std::uint32_t iXmin, std::uint32_t iYmin,
                      std::uint32_t iXmax, std::uint32_t iYmax, std::uint32_t L, std::uint32_t N,
                      std::uint32_t X, std::uint32_t Y, std::uint32_t P);

  int Contiene(std::uint32_t x, std::uint32_t y) const {
    return static_cast<int>(iX1 <= x && x <= iX2 && iY1 <= y && y <= iY2);
  }

  float Valor(std::uint32_t x, std::uint32_t y) {
    return Valor(x, y, oEval.fValores, oEval.bError);
  }
  // Valor with the caller's working storage (see Evaluador::Calcular).
  float Valor(std::uint32_t x, std::uint32_t y, float* fTrabajo, std::uint8_t& bFallo) const {
    if (Contiene(x, y) == 0) return 0.0F;
    return oEval.Calcular(static_cast<float>(x), static_cast<float>(y), fTrabajo, bFallo);
  }
};

}  // namespace quimeral
