#include "random/generador.h"

#include <cstring>

#include "common/resultados.h"
#include "random/azar.h"

namespace quimeral {

namespace {

bool EsParentesis(char c) { return c == '(' || c == ')'; }

// rand() is never negative, so the signed remainders of the builder are the
// plain ones.
int Simbolo100() { return rand() % 100; }

}  // namespace

Retorno Generador::CrearAlfabeto(std::uint32_t N, std::uint32_t X, std::uint32_t Y,
                                 std::uint32_t P) {
  if (N + X + Y + P != 100) return Retorno::kRechazado;
  std::memset(sAlfabeto, 0, sizeof sAlfabeto);
  char cDigito = '1';
  char cParentesis = '(';
  for (std::uint32_t i = 0; i < 100; ++i) {
    if (i < X) {
      sAlfabeto[i] = 'x';
    } else if (i < X + Y) {
      sAlfabeto[i] = 'y';
    } else if (i < X + Y + N) {
      sAlfabeto[i] = cDigito;
      cDigito = cDigito == '9' ? '1' : static_cast<char>(cDigito + 1);
    } else {
      sAlfabeto[i] = cParentesis;
      cParentesis = cParentesis == '(' ? ')' : '(';
    }
  }
  return Retorno::kHecho;
}

void Generador::GenerarExpresion(std::uint32_t N, std::uint32_t X, std::uint32_t Y,
                                 std::uint32_t /*P*/, std::uint32_t L) {
  static constexpr char kOperadores[4] = {'+', '-', '*', '/'};
  std::memset(sExpr, 0, sizeof sExpr);
  const std::uint32_t B = N + X + Y;
  if (B == 0 || B > 100 || L > kMaxLongitudFormula) return;
  const auto Operando = [&] { return sAlfabeto[Azar() % B]; };

  std::uint32_t i = 0;  // write position
  int n = 0;            // parentheses open
  do {
    char c = sAlfabeto[Simbolo100()];
    while (EsParentesis(c) && n < kMaxParentesisAbiertos) {
      sExpr[i++] = '(';
      ++n;
      c = sAlfabeto[Simbolo100()];
    }
    if (EsParentesis(c)) c = Operando();  // 20 open: the first B symbols are operands
    sExpr[i] = c;
    // The closing test draws even when nothing is open.
    if (sAlfabeto[Simbolo100()] == ')' && n > 0) {
      sExpr[++i] = ')';
      --n;
    }
    sExpr[++i] = kOperadores[rand() % 4];
    ++i;
  } while (i <= L);
  sExpr[i++] = Operando();
  while (n-- > 0) sExpr[i++] = ')';
}

}  // namespace quimeral
