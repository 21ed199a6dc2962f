// The expression engine on arbitrary text: the first 8 bytes are x and y
// (two single-precision floats, any bits), the rest is the formula.
//
// Besides surviving every input under the sanitizers:
// - Compilar's value, Evaluar's and Calcular's (with storage of its own) are
//   the same bits, with the same division flag;
// - the text left by Compilar is normalised: no capitals, no blanks, no
//   control characters, and compiling it again gives the same value;
// - wherever every operand is defined (digits, ".", x, y, names of earlier
//   sub-expressions), the value is that of the plain three-pass algorithm
//   run on the compiled rows: all divisions, then all multiplications, each
//   left to right in single precision, then the sum in double precision.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "expr/evaluador.h"

namespace {

using quimeral::Evaluador;

std::uint32_t Bits(float f) {
  std::uint32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The same value: equal bits, or both not a number (which NaN an operation
// passes on is not fixed).
bool Igual(float a, float b) { return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b)); }

void Fallar(const char* sQue) {
  std::fprintf(stderr, "%s\n", sQue);
  std::abort();
}

struct Valor {
  float fValor;
  bool bError;
};

// The value of operand c in sub-expression i; empty when it has none.
std::optional<float> Operando(char c, int i, float x, float y,
                              const std::vector<float>& fAnteriores) {
  if (c >= '0' && c <= '9') return static_cast<float>(c - '0');
  if (c == '.') return 0.0F;
  if (c == 'x') return x;
  if (c == 'y') return y;
  if (c >= 'A' && c - 'A' < i) return fAnteriores[static_cast<std::size_t>(c - 'A')];
  return std::nullopt;
}

// The three passes over the rows of sub-expression i, with the lists of
// values and marks shrinking as they are worked. Empty when some operand has
// no defined value.
std::optional<double> SubExpresion(const Evaluador& e, int i, float x, float y,
                                   const std::vector<float>& fAnteriores, bool& bError) {
  const char* cMarcas = e.cOperadores[i];
  const auto* pFin = static_cast<const char*>(std::memchr(cMarcas, 'F', quimeral::kMaxOperandos));
  if (pFin == nullptr) return std::nullopt;
  const int L = static_cast<int>(pFin - cMarcas);
  if (e.iNumOperandos[i] < L + 1) return std::nullopt;
  std::vector<float> v;
  std::vector<char> m(cMarcas, cMarcas + L + 1);
  for (int g = 0; g <= L; ++g) {
    const std::optional<float> f = Operando(e.sOperandos[i][g], i, x, y, fAnteriores);
    if (!f) return std::nullopt;
    v.push_back(*f);
  }
  const auto Quitar = [&](std::size_t j) {
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(j) + 1);
    m.erase(m.begin() + static_cast<std::ptrdiff_t>(j));
  };
  for (std::size_t j = 0; j < m.size(); ++j) {
    while (m[j] == '/') {
      if (!(v[j + 1] < 0.0F || v[j + 1] > 0.0F)) {
        bError = true;
        return 0.0;
      }
      v[j] = v[j] / v[j + 1];
      Quitar(j);
    }
  }
  for (std::size_t j = 0; j < m.size(); ++j) {
    while (m[j] == '*') {
      v[j] = v[j] * v[j + 1];
      Quitar(j);
    }
  }
  double fSuma = v[0];
  for (std::size_t k = 0; k + 1 < m.size(); ++k) {
    if (m[k] == '+') fSuma += v[k + 1];
    if (m[k] == '-') fSuma -= v[k + 1];
  }
  return fSuma;
}

std::optional<Valor> Referencia(const Evaluador& e, float x, float y) {
  if (e.bRechazado != 0) return std::nullopt;
  std::vector<float> fValores;
  bool bError = false;
  for (int i = 0; i <= e.iUltimaSubExpr; ++i) {
    const std::optional<double> v = SubExpresion(e, i, x, y, fValores, bError);
    if (!v) return std::nullopt;
    fValores.push_back(static_cast<float>(*v));
  }
  return Valor{bError ? 0.0F : fValores.back(), bError};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pDatos, std::size_t iTamano) {
  float x = 0.0F;
  float y = 0.0F;
  if (iTamano >= 8) {
    std::memcpy(&x, pDatos, 4);
    std::memcpy(&y, pDatos + 4, 4);
    pDatos += 8;
    iTamano -= 8;
  }
  std::vector<char> sTexto(pDatos, pDatos + iTamano);
  sTexto.push_back('\0');

  static Evaluador e;  // large: kept out of the stack and reused
  const float fCompilado = e.Compilar(sTexto.data(), x, y);
  for (const char* p = sTexto.data(); *p != '\0'; ++p) {
    if ((*p >= 'A' && *p <= 'Z') || *p == ' ' || static_cast<signed char>(*p) <= 30) {
      Fallar("Compilar left a character that normalising drops or changes");
    }
  }

  const float fEvaluado = e.Evaluar(x, y);
  const bool bErrorEvaluar = e.bError != 0;
  std::array<float, quimeral::kCeldasTrabajo> fTrabajo{};
  std::uint8_t bFallo = 0;
  const float fCalculado = e.Calcular(x, y, fTrabajo.data(), bFallo);
  if (Bits(fCalculado) != Bits(fEvaluado) || (bFallo != 0) != bErrorEvaluar) {
    Fallar("Calcular and Evaluar disagree");
  }
  if (Bits(fCompilado) != Bits(fEvaluado)) Fallar("Compilar and Evaluar disagree");
  if (bErrorEvaluar && Bits(fEvaluado) != 0) Fallar("a failed division did not give +0");

  if (const std::optional<Valor> r = Referencia(e, x, y)) {
    if (!Igual(r->fValor, fEvaluado) || r->bError != bErrorEvaluar) {
      std::fprintf(stderr, "reference %a (error %d), Evaluar %a (error %d)\n", r->fValor,
                   r->bError ? 1 : 0, fEvaluado, bErrorEvaluar ? 1 : 0);
      Fallar("Evaluar differs from the three passes");
    }
  }

  // The normalised text compiles to the same formula.
  std::vector<char> sOtra(sTexto);
  const float fOtra = e.Compilar(sOtra.data(), x, y);
  if (Bits(fOtra) != Bits(fCompilado) || std::strcmp(sOtra.data(), sTexto.data()) != 0) {
    Fallar("compiling the normalised text again changed it or its value");
  }
  return 0;
}
