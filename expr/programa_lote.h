// A compiled formula as the batch kernels read it: a list of steps, each one
// value read from a working cell and how it joins the values before it,
// split into sub-expressions. Plain data, so that the kernels, compiled once
// for each instruction set, share nothing else with the rest of the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quimeral {

// Sub-expressions of one formula at most: parenthesis groups + the top level.
inline constexpr int kMaxSubExpr = 33;

// Cells of an evaluation's working storage: the value of every sub-expression,
// then x, y and the digits 0 to 9, so that every operand is one cell.
inline constexpr int kCeldaX = kMaxSubExpr;
inline constexpr int kCeldaY = kMaxSubExpr + 1;
inline constexpr int kCeldaDigito = kMaxSubExpr + 2;
inline constexpr int kCeldasTrabajo = kMaxSubExpr + 12;

// How a value joins the values before it in its sub-expression.
enum Union : std::uint8_t {
  kPrimero,  // opens the first term
  kMas,      // opens a term that is added
  kMenos,    // opens a term that is subtracted
  kSalta,    // opens a term that the sum passes over (after "^")
  kPor,      // opens the next factor of the term
  kEntre,    // divides the current factor
};

struct Paso {
  std::uint8_t iUnion;  // Union
  std::uint8_t iCelda;  // the working cell it reads
};

struct ProgramaLote {
  const Paso* pPasos;
  const std::uint8_t* iPrimerPaso;  // sub-expression i: steps iPrimerPaso[i] to iPrimerPaso[i + 1]
  int iSubExprs;                    // the last one is the formula's value
};

// A rectangle of the plane, edges included: x from iX1 to iX2, y from iY1
// to iY2, with iX1 <= iX2 and iY1 <= iY2.
struct Rectangulo {
  std::uint32_t iX1;
  std::uint32_t iY1;
  std::uint32_t iX2;
  std::uint32_t iY2;
};

}  // namespace quimeral
