// The expression engine: compiles formula text into numbered sub-expressions
// (one per parenthesis group, innermost first, the top level last) and
// evaluates them in single precision. In each sub-expression all divisions
// come first, then all multiplications, then additions and subtractions, each
// from left to right; a division by zero makes the whole formula worth 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quimeral {

// Table sizes: they hold every formula the random builder makes with a
// length setting up to kMaxLongitudFormula (random/generador.h).
inline constexpr int kMaxSubExpr = 33;     // parenthesis groups + the top level
inline constexpr int kLargoSubExpr = 92;   // characters of one stored sub-expression
inline constexpr int kMaxOperandos = 26;   // operands, and marks with the end mark, per row
inline constexpr int kLargoTrabajo = 127;  // the working text, sentinel included
inline constexpr int kMaxPasos = 160;      // values read by one evaluation, all rows

// Cells of an evaluation's working storage: the value of every sub-expression,
// then x, y and the digits 0 to 9, so that every operand is one cell.
inline constexpr int kCeldaX = kMaxSubExpr;
inline constexpr int kCeldaY = kMaxSubExpr + 1;
inline constexpr int kCeldaDigito = kMaxSubExpr + 2;
inline constexpr int kCeldasTrabajo = kMaxSubExpr + 12;

// Points one batch evaluation takes at most.
inline constexpr std::size_t kLote = 64;

// Working storage of a batch evaluation: a row of kLote values for each cell
// of the single-point storage. The digit rows are filled once, here.
struct TrabajoLote {
  TrabajoLote();
  float fFilas[kCeldasTrabajo][kLote];
  std::uint32_t bFalla[kLote];  // per point: some division failed
};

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

  // The formula at the n points (x[k], y[k]), n from 1 to kLote, into
  // fResultado[k]: bit for bit what Calcular gives at each point, with every
  // step applied to all the points before the next.
  void CalcularLote(const float* x, const float* y, std::size_t n, float* fResultado,
                    TrabajoLote& oTrabajo) const;

 private:
  // One value read by an evaluation and how it joins the values before it.
  struct Paso {
    std::uint8_t iUnion;  // Union
    std::uint8_t iCelda;  // the working cell it reads
  };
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
  void EvaluarSubExprLote(int i, std::size_t n, TrabajoLote& oTrabajo) const;
};

}  // namespace quimeral
