// The expression engine: compiles formula text into numbered sub-expressions
// (one per parenthesis group, innermost first, the top level last) and
// evaluates them in single precision. In each sub-expression all divisions
// come first, then all multiplications, then additions and subtractions, each
// from left to right; a division by zero makes the whole formula worth 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "expr/programa_lote.h"

namespace quimeral {

// Table sizes: they hold every formula the random builder makes with a
// length setting up to kMaxLongitudFormula (random/generador.h), with
// kMaxSubExpr (expr/programa_lote.h) sub-expressions.
inline constexpr int kLargoSubExpr = 92;   // characters of one stored sub-expression
inline constexpr int kMaxOperandos = 26;   // operands, and marks with the end mark, per row
inline constexpr int kLargoTrabajo = 127;  // the working text, sentinel included
inline constexpr int kMaxPasos = 160;      // values read by one evaluation, all rows

struct Evaluador {
  std::uint8_t bError = 0;
  char sSubExpr[kMaxSubExpr][kLargoSubExpr + 1] = {};
  std::int8_t iUltimaSubExpr = 0;
  // Row i: the operands of sub-expression i, one character each, and its
  // operators followed by the end mark "F".
  char sOperandos[kMaxSubExpr][kMaxOperandos] = {};
  std::uint8_t iNumOperandos[kMaxSubExpr] = {};
  char cOperadores[kMaxSubExpr][kMaxOperandos] = {};
  // Entry i: the value of sub-expression i after the latest evaluation; the
  // cells after the sub-expressions are working storage.
  float fValores[kCeldasTrabajo] = {};
  // 1 when the last text given to Compilar did not fit the tables; the
  // evaluator then yields 0.
  std::uint8_t bRechazado = 0;

  // Compiles `sTexto` (zero-terminated), which is normalised in place
  // (lowercased, blanks and control characters dropped), and returns the
  // formula's value at (x, y), or 0 when that evaluation divided by zero.
  float Compilar(char* sTexto, float x, float y);
  float Compilar(std::string& sTexto, float x, float y);

  // The formula's value at (x, y); 0, with bError set, when some division
  // met a divisor equal to 0 or not a number.
  float Evaluar(float x, float y) { return Calcular(x, y, fValores, bError); }

  // Evaluar with working storage of the caller's, so that one compiled
  // formula can serve several threads: `fTrabajo` has kCeldasTrabajo cells.
  float Calcular(float x, float y, float* fTrabajo, std::uint8_t& bFallo) const;

  // The formula at the n points (x[k], y[k]) into fResultado[k]: bit for
  // bit what Calcular gives at each point, many points at a time on the
  // machine's vector unit (expr/nucleo.h).
  void CalcularPuntos(const float* x, const float* y, std::size_t n, float* fResultado) const;
  // fSuma[k] += the formula at (x[k], y[k]) for the points that lie in
  // oRectangulo, bit for bit as Calcular at the coordinates' floats; the
  // other sums are left as they are.
  void SumarDentro(const Rectangulo& oRectangulo, const std::uint32_t* x, const std::uint32_t* y,
                   std::size_t n, float* fSuma) const;

 private:
  // The values each evaluation reads, and how each joins those before it.
  Paso aPasos[kMaxPasos] = {};
  std::uint8_t iPrimerPaso[kMaxSubExpr + 1] = {};

  static void Minusculas(char* sTexto);
  static void Depurar(char* sTexto);
  bool Descomponer(char* w, int iLargo);
  static int Insertar(char* w, int iLargo, char cNombre, int n, int p);
  bool AjustarSubExpr();
  bool Separar();
  bool SepararSubExpr(const char* t, int i);
  bool Preparar();
  void Rechazar();
  double EvaluarSubExpr(int i, const float* fTrabajo, std::uint8_t& bFallo) const;
};

}  // namespace quimeral
