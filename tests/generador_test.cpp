#include "random/generador.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/resultados.h"
#include "expr/evaluador.h"
#include "random/azar.h"
#include "tests/prueba.h"

namespace quimeral {
namespace {

using prueba::Secuencia;

// Calls of rand made since srand(iSemilla): a local copy of the generator's
// rule is stepped from the seed until its next outputs are the real ones.
int LlamadasDesde(std::uint32_t iSemilla) {
  int r[4];
  for (int& v : r) v = rand();
  std::uint32_t s = iSemilla;
  for (int k = 0; k <= 5000; ++k, s = Secuencia::Avanzar(s)) {
    std::uint32_t t = s;
    bool bIguales = true;
    for (const int v : r) {
      t = Secuencia::Avanzar(t);
      if (static_cast<int>(Secuencia::Sorteo(t)) != v) {
        bIguales = false;
        break;
      }
    }
    if (bIguales) return k;
  }
  return -1;
}

std::string Repetir(const std::string& s, int n) {
  std::string r;
  for (int k = 0; k < n; ++k) r += s;
  return r;
}

std::string Alfabeto(const Generador& g) { return std::string(g.sAlfabeto, 100); }

bool EsOperador(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

TEST(Alfabeto, Disposicion) {
  struct Caso {
    std::uint32_t N, X, Y, P;
    std::string sEsperado;
  };
  const std::string sX35 = std::string(35, 'x');
  const Caso kCasos[] = {
      {10, 35, 35, 20, sX35 + std::string(35, 'y') + "1234567891" + Repetir("()", 10)},
      {100, 0, 0, 0, Repetir("123456789", 11) + "1"},
      // The digit cycle starts again at "1" in every alphabet.
      {20, 0, 0, 80, "12345678912345678912" + Repetir("()", 40)},
      {0, 50, 30, 20, std::string(50, 'x') + std::string(30, 'y') + Repetir("()", 10)},
      {2, 3, 0, 95, "xxx12" + Repetir("()", 47) + "("},  // odd P: one "(" more
      {0, 99, 0, 1, std::string(99, 'x') + "("},
      {0, 0, 0, 100, Repetir("()", 50)},
  };
  Generador g;
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(testing::Message() << c.N << " " << c.X << " " << c.Y << " " << c.P);
    EXPECT_EQ(g.CrearAlfabeto(c.N, c.X, c.Y, c.P), Retorno::kHecho);
    EXPECT_EQ(Alfabeto(g), c.sEsperado);
    EXPECT_EQ(g.sAlfabeto[100], '\0');
  }
}

TEST(Alfabeto, RechazaSumasDistintasDeCien) {
  Generador g;
  ASSERT_EQ(g.CrearAlfabeto(10, 35, 35, 20), Retorno::kHecho);
  const std::string sAntes = Alfabeto(g);
  EXPECT_EQ(g.CrearAlfabeto(10, 35, 35, 19), Retorno::kRechazado);
  EXPECT_EQ(Alfabeto(g), sAntes);
  EXPECT_EQ(g.CrearAlfabeto(10, 35, 35, 21), Retorno::kRechazado);
  EXPECT_EQ(Alfabeto(g), sAntes);
  EXPECT_EQ(g.CrearAlfabeto(0, 0, 0, 0), Retorno::kRechazado);
  EXPECT_EQ(Alfabeto(g), sAntes);
}

// Without parentheses every pass draws operand, closing test and operator,
// and the end test i <= L decides the number of passes: L = 2 leaves i = 2
// after the first pass, so a second follows.
TEST(GenerarExpresion, SinParentesisCadaPasadaTomaTresNumeros) {
  struct Caso {
    std::uint32_t L;
    std::size_t iLargo;
    int iLlamadas;
  };
  const Caso kCasos[] = {{0, 3, 4}, {1, 3, 4}, {2, 5, 7}, {3, 5, 7}, {4, 7, 10}, {49, 51, 76}};
  Generador g;
  ASSERT_EQ(g.CrearAlfabeto(30, 40, 30, 0), Retorno::kHecho);
  for (const Caso& c : kCasos) {
    for (std::uint32_t iSemilla = 0; iSemilla < 20; ++iSemilla) {
      SCOPED_TRACE(testing::Message() << "L " << c.L << " seed " << iSemilla);
      srand(iSemilla);
      g.GenerarExpresion(30, 40, 30, 0, c.L);
      EXPECT_EQ(LlamadasDesde(iSemilla), c.iLlamadas);
      EXPECT_EQ(std::strlen(g.sExpr), c.iLargo);
    }
  }
}

// Alphabets of parentheses only force every step. All "(": 20 open, then a
// drawn parenthesis costs one more draw for the operand, which is the "(" at
// that position too, and a "(" never closes. All ")": a drawn ")" opens, the
// closing test then closes one each pass and the next pass opens it again.
TEST(GenerarExpresion, VeinteAbiertosYUnNumeroMasPorOperando) {
  struct Caso {
    char cSimbolo;
    std::uint32_t L;
    std::string sForma;  // "?" stands for any operator
    int iLlamadas;
  };
  const std::string s20 = std::string(20, '(');
  const Caso kCasos[] = {
      {'(', 0, s20 + "(?(" + std::string(20, ')'), 20 + 4 + 1},
      {'(', 21, s20 + "(?(" + std::string(20, ')'), 20 + 4 + 1},
      {'(', 22, s20 + "(?(?(" + std::string(20, ')'), 20 + 4 + 4 + 1},
      {'(', 25, s20 + "(?(?(?(" + std::string(20, ')'), 20 + 4 + 8 + 1},
      {')', 0, s20 + "))?)" + std::string(19, ')'), 20 + 4 + 1},
      {')', 22, s20 + "))?)" + std::string(19, ')'), 20 + 4 + 1},
      {')', 23, s20 + "))?())?)" + std::string(19, ')'), 20 + 4 + 5 + 1},
      {')', 27, s20 + "))?())?())?)" + std::string(19, ')'), 20 + 4 + 10 + 1},
  };
  Generador g;
  for (const Caso& c : kCasos) {
    std::memset(g.sAlfabeto, c.cSimbolo, 100);
    for (std::uint32_t iSemilla = 1; iSemilla <= 5; ++iSemilla) {
      SCOPED_TRACE(testing::Message() << c.cSimbolo << " L " << c.L << " seed " << iSemilla);
      srand(iSemilla);
      g.GenerarExpresion(100, 0, 0, 0, c.L);
      EXPECT_EQ(LlamadasDesde(iSemilla), c.iLlamadas);
      std::string s = g.sExpr;
      for (char& ch : s) {
        if (EsOperador(ch)) ch = '?';
      }
      EXPECT_EQ(s, c.sForma);
    }
  }
}

TEST(GenerarExpresion, SinOperandosOLargoFueraDeRangoNoToma) {
  struct Caso {
    std::uint32_t N, X, Y, L;
  };
  const Caso kCasos[] = {{0, 0, 0, 5}, {10, 35, 35, 50}, {200, 0, 0, 5}, {10, 35, 35, 0xFFFFFFFF}};
  Generador g;
  ASSERT_EQ(g.CrearAlfabeto(0, 0, 0, 100), Retorno::kHecho);
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(testing::Message() << c.N << " " << c.X << " " << c.Y << " L " << c.L);
    std::memset(g.sExpr, 'z', sizeof g.sExpr);
    srand(3);
    g.GenerarExpresion(c.N, c.X, c.Y, 0, c.L);
    EXPECT_EQ(LlamadasDesde(3), 0);
    EXPECT_EQ(std::string(g.sExpr, sizeof g.sExpr), std::string(sizeof g.sExpr, '\0'));
  }
}

// Everything wrong with one formula of length setting L, or "".
std::string Defectos(const Generador& g, std::uint32_t N, std::uint32_t X, std::uint32_t Y,
                     std::uint32_t P, std::uint32_t L, int iLlamadas, int& iMaxAbiertos) {
  const std::string s = g.sExpr;
  const std::size_t iLargo = s.size();
  const auto B = static_cast<std::size_t>(N + X + Y);
  const std::string sOperandos(g.sAlfabeto, B);
  const std::size_t iBase = 2 * (L / 2) + 3;
  std::string sError;
  if (iLargo < iBase || iLargo > iBase + 40) sError += "length; ";
  for (std::size_t k = iLargo; k < sizeof g.sExpr; ++k) {
    if (g.sExpr[k] != '\0') sError += "bytes after the end; ";
  }
  // The closing run: the ")" after the last operand.
  std::size_t iCola = iLargo;
  while (iCola > 0 && s[iCola - 1] == ')') --iCola;

  std::string sPlano;  // without parentheses
  int n = 0;
  int iPares = 0;
  int iOperadores = 0;
  iMaxAbiertos = 0;
  for (std::size_t k = 0; k < iLargo; ++k) {
    const char c = s[k];
    const char cAntes = k == 0 ? '\0' : s[k - 1];
    const char cDespues = k + 1 < iLargo ? s[k + 1] : '\0';
    const bool bOperandoDespues = sOperandos.find(cDespues) != std::string::npos;
    if (c == '(') {
      ++n;
      ++iPares;
      if (n > iMaxAbiertos) iMaxAbiertos = n;
      if (cAntes != '\0' && cAntes != '(' && !EsOperador(cAntes)) sError += "'(' placed; ";
      if (cDespues != '(' && !bOperandoDespues) sError += "'(' before no operand; ";
    } else if (c == ')') {
      if (--n < 0) sError += "')' unopened; ";
      if (k < iCola) {
        if (sOperandos.find(cAntes) == std::string::npos || !EsOperador(cDespues)) {
          sError += "')' inside placed; ";
        }
        if (P < 2) sError += "')' inside with no ')' symbol; ";
      } else if (k == iCola && sOperandos.find(cAntes) == std::string::npos) {
        sError += "closing run after no operand; ";
      }
    } else {
      sPlano += c;
      if (EsOperador(c)) ++iOperadores;
    }
  }
  if (n != 0) sError += "unbalanced; ";
  if (iMaxAbiertos > kMaxParentesisAbiertos) sError += "more than 20 open; ";
  if (iPares > static_cast<int>(L / 4) + 20) sError += "pairs; ";
  // Parentheses advance the write position too, so they can only shorten the
  // rest; a formula without them has exactly the base length.
  if (iPares == 0 ? sPlano.size() != iBase : sPlano.size() > iBase) {
    sError += "length without parentheses; ";
  }
  for (std::size_t k = 0; k < sPlano.size(); ++k) {
    const bool bOperando = sOperandos.find(sPlano[k]) != std::string::npos;
    if (k % 2 == 0 ? !bOperando : !EsOperador(sPlano[k])) sError += "alternation; ";
  }
  if (sPlano.size() % 2 == 0) sError += "ends with an operator; ";
  if (Y == 0 && s.find('y') != std::string::npos) sError += "'y' with Y = 0; ";

  // One draw per "(", three per pass, one for the last operand, and one more
  // for each operand drawn as a parenthesis while 20 were open.
  const int iMinimo = iPares + 3 * iOperadores + 1;
  if (iMaxAbiertos < kMaxParentesisAbiertos
          ? iLlamadas != iMinimo
          : iLlamadas < iMinimo || iLlamadas > iMinimo + iOperadores) {
    sError += "draws " + std::to_string(iLlamadas) + "; ";
  }

  Evaluador e;
  std::string sTexto = s;
  e.Compilar(sTexto, 1.0F, 2.0F);
  if (e.bRechazado != 0) sError += "refused by the compiler; ";
  if (e.iUltimaSubExpr != iPares) sError += "sub-expressions; ";
  return sError;
}

TEST(GenerarExpresion, FormaYTamanoParaCadaLargo) {
  struct Cuotas {
    std::uint32_t N, X, Y, P;
  };
  const Cuotas kCuotas[] = {
      {10, 35, 35, 20}, {2, 0, 0, 98},   {30, 40, 30, 0},
      {33, 33, 33, 1},  {20, 40, 0, 40}, {0, 1, 0, 99},
  };
  Generador g;  // one record: each formula must clear what the one before left
  for (const Cuotas& c : kCuotas) {
    ASSERT_EQ(g.CrearAlfabeto(c.N, c.X, c.Y, c.P), Retorno::kHecho);
    int iConVeinte = 0;
    for (std::uint32_t L = 0; L < 50; ++L) {
      for (std::uint32_t iSemilla = 0; iSemilla < 300; ++iSemilla) {
        const std::uint32_t iSemillaL = iSemilla * 7919U + L;
        srand(iSemillaL);
        g.GenerarExpresion(c.N, c.X, c.Y, c.P, L);
        const int iLlamadas = LlamadasDesde(iSemillaL);
        int iMaxAbiertos = 0;
        ASSERT_EQ(Defectos(g, c.N, c.X, c.Y, c.P, L, iLlamadas, iMaxAbiertos), "")
            << "shares " << c.N << " " << c.X << " " << c.Y << " " << c.P << ", L " << L
            << ", seed " << iSemillaL << ": " << g.sExpr;
        if (iMaxAbiertos == kMaxParentesisAbiertos) ++iConVeinte;
      }
    }
    // With nearly all symbols parentheses the 20-open rule is met.
    if (c.P >= 98) {
      EXPECT_GT(iConVeinte, 5000) << c.P;
    }
  }
}

}  // namespace
}  // namespace quimeral
