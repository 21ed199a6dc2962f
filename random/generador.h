// The random formula builder: fills a 100-symbol alphabet from four shares,
// then draws a formula from it symbol by symbol, choosing the operators and
// balancing the parentheses itself.
#pragma once

#include <cstdint>

#include "common/resultados.h"

namespace quimeral {

// The largest formula length setting: the formula buffers hold what the
// builder draws from settings up to it.
inline constexpr std::uint32_t kMaxLongitudFormula = 49;
// Longest formula the builder makes (2 * floor(L / 2) + 43 characters for a
// length setting L) and its zero.
inline constexpr int kLargoMaxFormula = 2 * (kMaxLongitudFormula / 2) + 43;
inline constexpr int kMaxParentesisAbiertos = 20;

struct Generador {
  char sExpr[kLargoMaxFormula + 1] = {};
  char sAlfabeto[101] = {};

  // Lays out the alphabet: X times "x", Y times "y", N digits cycling from
  // "1", then "(" and ")" alternately: kHecho, or kRechazado (alphabet
  // unchanged) when the shares do not add up to 100.
  Retorno CrearAlfabeto(std::uint32_t N, std::uint32_t X, std::uint32_t Y, std::uint32_t P);

  // Draws a formula of length setting L (0 to kMaxLongitudFormula) into sExpr. The shares
  // must be those of a built alphabet; B = N + X + Y must lie in 1..100, else
  // sExpr is left empty and nothing is drawn. P is not used.
  void GenerarExpresion(std::uint32_t N, std::uint32_t X, std::uint32_t Y, std::uint32_t P,
                        std::uint32_t L);
};

}  // namespace quimeral
