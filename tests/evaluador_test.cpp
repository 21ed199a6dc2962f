#include "expr/evaluador.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "expr/nucleo.h"
#include "random/azar.h"
#include "random/generador.h"

namespace quimeral {
namespace {

// Floats compared bit for bit: -0 differs from +0, and 2.3333335 from
// 2.3333333.
testing::AssertionResult MismosBits(float fObtenido, float fEsperado) {
  if (std::bit_cast<std::uint32_t>(fObtenido) == std::bit_cast<std::uint32_t>(fEsperado)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "got " << std::hexfloat << fObtenido << ", expected " << fEsperado;
}

// MismosBits, but any NaN equals any other: which NaN an operation on NaN (or
// inf - inf) gives depends on the order the compiler puts its operands in,
// and nothing ever reads more of a NaN than that it is one.
testing::AssertionResult MismoValor(float fObtenido, float fEsperado) {
  if (std::isnan(fObtenido) && std::isnan(fEsperado)) return testing::AssertionSuccess();
  return MismosBits(fObtenido, fEsperado);
}

std::string Operandos(const Evaluador& e, int i) {
  return std::string(e.sOperandos[i], e.iNumOperandos[i]);
}

// The operator row up to and including its end mark.
std::string Operadores(const Evaluador& e, int i) {
  const void* pFin = std::memchr(e.cOperadores[i], 'F', kMaxOperandos);
  if (pFin == nullptr) return "<no end mark>";
  return std::string(e.cOperadores[i], static_cast<const char*>(pFin) - e.cOperadores[i] + 1);
}

std::vector<std::string> Ranuras(const Evaluador& e) {
  std::vector<std::string> v;
  for (int i = 0; i <= e.iUltimaSubExpr; ++i) v.emplace_back(e.sSubExpr[i]);
  return v;
}

// "1+1+...+1" with n ones.
std::string Unos(int n) {
  std::string s = "1";
  for (int k = 1; k < n; ++k) s += "+1";
  return s;
}

std::string Repetir(const std::string& s, int n) {
  std::string r;
  for (int k = 0; k < n; ++k) r += s;
  return r;
}

TEST(Compilar, EjemploCompleto) {
  Evaluador e;
  char sTexto[] = "(X+(y)) * (2)";
  EXPECT_TRUE(MismosBits(e.Compilar(sTexto, 1.0F, 5.0F), 12.0F));
  EXPECT_STREQ(sTexto, "(x+(y))*(2)");
  EXPECT_EQ(e.iUltimaSubExpr, 3);
  EXPECT_EQ(Ranuras(e), (std::vector<std::string>{"2", "y", "x+@B", "@C*@A"}));
  const char* kOperandos[] = {"2", "y", "xB", "CA"};
  const char* kOperadores[] = {"F", "F", "+F", "*F"};
  for (int i = 0; i <= 3; ++i) {
    EXPECT_EQ(Operandos(e, i), kOperandos[i]) << "row " << i;
    EXPECT_EQ(Operadores(e, i), kOperadores[i]) << "row " << i;
  }
  EXPECT_EQ(e.bRechazado, 0);
  EXPECT_EQ(e.bError, 0);
  // The values at the point given to Compilar stay in fValores.
  EXPECT_TRUE(MismosBits(e.fValores[1], 5.0F));
  EXPECT_TRUE(MismosBits(e.fValores[2], 6.0F));
}

struct CasoTexto {
  std::string sEntrada;
  std::string sNormal;
  std::vector<std::string> vRanuras;
  std::string sOperandosArriba;  // row of the top level
  std::string sOperadoresArriba;
};

TEST(Compilar, NormalizaYDescompone) {
  const CasoTexto kCasos[] = {
      {"x+1", "x+1", {"x+1"}, "x1", "+F"},
      {"X + Y", "x+y", {"x+y"}, "xy", "+F"},
      {"x\t+\n1\r", "x+1", {"x+1"}, "x1", "+F"},
      {"\x01x+\x1e"
       "1",
       "x+1",
       {"x+1"},
       "x1",
       "+F"},
      {"x+\x1f", "x+\x1f", {"x+\x1f"}, "x\x1f", "+F"},  // code 31 stays, as a literal
      {"x\x80+\xff"
       "1\xc3\xa9",
       "x+1",
       {"x+1"},
       "x1",
       "+F"},
      {"-(x)", "-(x)", {"x", "0-@A"}, "0A", "-F"},
      {"(-x)*2", "(-x)*2", {"0-x", "@A*2"}, "A2", "*F"},
      {"((x))", "((x))", {"x", "@A", "@B"}, "B", "F"},
      {"(x)+(y)", "(x)+(y)", {"y", "x", "@B+@A"}, "BA", "+F"},
      {"12", "12", {"12"}, "12", "F"},
      {"x^2", "x^2", {"x^2"}, "x2", "^F"},
      {"1.5", "1.5", {"1.5"}, "1.5", "F"},
  };
  // One record for all cases: each compilation must replace everything the
  // one before left.
  Evaluador e;
  for (const CasoTexto& c : kCasos) {
    SCOPED_TRACE(c.sEntrada);
    std::string sTexto = c.sEntrada;
    e.Compilar(sTexto, 0.0F, 0.0F);
    EXPECT_EQ(sTexto, c.sNormal);
    EXPECT_EQ(e.bRechazado, 0);
    EXPECT_EQ(Ranuras(e), c.vRanuras);
    for (int i = e.iUltimaSubExpr + 1; i < kMaxSubExpr; ++i) EXPECT_STREQ(e.sSubExpr[i], "");
    EXPECT_EQ(Operandos(e, e.iUltimaSubExpr), c.sOperandosArriba);
    EXPECT_EQ(Operadores(e, e.iUltimaSubExpr), c.sOperadoresArriba);
  }
}

TEST(Compilar, DevuelveElValorEnElPunto) {
  Evaluador e;
  std::string s = "x*y";
  EXPECT_TRUE(MismosBits(e.Compilar(s, 2.0F, 3.0F), 6.0F));
  EXPECT_TRUE(MismosBits(e.fValores[0], 6.0F));
  s = "1/x";
  EXPECT_TRUE(MismosBits(e.Compilar(s, 0.0F, 0.0F), 0.0F));
  EXPECT_EQ(e.bError, 0);  // cleared after its own failed evaluation
  EXPECT_TRUE(MismosBits(e.Evaluar(4.0F, 0.0F), 0.25F));
}

struct CasoValor {
  const char* sTexto;
  float x;
  float y;
  float fEsperado;
  int bError;
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Evaluar, Valores) {
  const CasoValor kCasos[] = {
      {"2-3*x", 1, 0, -1, 0},
      {"x/(y-y)", 3, 4, 0, 1},
      {"0/x", 0, 0, 0, 1},
      {"0/x", 2, 0, 0, 0},
      {"1/((0-1)*0)", 0, 0, 0, 1},  // the divisor is -0
      {"1/(1/0)", 0, 0, 0, 1},
      {"1/(x-x)", kInf, 0, 0, 1},  // inf - inf is not a number
      {"1/x", kNaN, 0, 0, 1},
      {"8/4/2", 0, 0, 1, 0},
      {"8-4-2", 0, 0, 2, 0},
      {"2*3-4/2", 0, 0, 4, 0},
      {"7*1/3", 0, 0, 2.3333335F, 0},  // 7 times the single-precision 1/3
      {"2*3*x", 0.1F, 0, 6.0F * 0.1F, 0},
      {"x*2/4", 3, 0, 1.5F, 0},
      {"1/3+1/3+1/3-1", 0, 0, 0x1p-25F, 0},  // the sum runs in double precision
      {"x+1-x", 0x1p24F, 0, 1, 0},
      // Products are single precision: x*x rounds to y exactly.
      {"x*x-y", 1.0F + 0x1p-12F, 1.0F + 0x1p-11F, 0, 0},
      {"-x", 3, 0, -3, 0},
      {"-x", 0, 0, 0.0F, 0},  // 0 - 0 is +0
      {"x", -0.0F, 0, -0.0F, 0},
      {"x+y", -0.0F, 0.0F, 0.0F, 0},
      {"x-y", -0.0F, 0.0F, -0.0F, 0},
      {"12+3", 0, 0, 3, 0},
      {"12", 0, 0, 1, 0},
      {"x^2+1", 5, 0, 6, 0},
      {"x^2", 7, 0, 7, 0},
      {"x^2*3-1", 7, 0, 6, 0},
      {"x^2/0", 7, 0, 0, 1},
      {"x-y*x", 3, kInf, -kInf, 0},
      {".", 0, 0, 0, 0},
      {"(x*y)-(y/x)*(x+y)", 2, 3, 6.0F - 1.5F * 5.0F, 0},
  };
  for (const CasoValor& c : kCasos) {
    SCOPED_TRACE(testing::Message() << c.sTexto << " at " << c.x << ", " << c.y);
    Evaluador e;
    std::string s = c.sTexto;
    e.Compilar(s, 0.0F, 0.0F);
    EXPECT_TRUE(MismosBits(e.Evaluar(c.x, c.y), c.fEsperado));
    EXPECT_EQ(e.bError, c.bError);
  }
  // The table tells the two roundings of seven thirds apart.
  EXPECT_FALSE(MismosBits(2.3333335F, 7.0F / 3.0F));
}

TEST(Evaluar, FalloNoDetieneNiPersiste) {
  Evaluador e;
  std::string s = "(x)+(1/y)";
  e.Compilar(s, 0.0F, 1.0F);
  ASSERT_EQ(Ranuras(e), (std::vector<std::string>{"1/y", "x", "@B+@A"}));
  EXPECT_TRUE(MismosBits(e.Evaluar(5.0F, 0.0F), 0.0F));
  EXPECT_EQ(e.bError, 1);
  // The failed group stores 0 and the groups after it are still computed.
  EXPECT_TRUE(MismosBits(e.fValores[0], 0.0F));
  EXPECT_TRUE(MismosBits(e.fValores[1], 5.0F));
  EXPECT_TRUE(MismosBits(e.fValores[2], 5.0F));
  EXPECT_TRUE(MismosBits(e.Evaluar(5.0F, 2.0F), 5.5F));
  EXPECT_EQ(e.bError, 0);
}

// Three groups of nine single-digit groups: 30 groups, so the names run past
// "Z", and the groups 23 and 24, named "X" and "Y", hold the digits 6 and 5.
TEST(Evaluar, NombresDespuesDeZ) {
  const std::string sA = "(1)+(2)+(3)+(4)+(5)+(6)+(7)+(8)+(9)";  // 45
  const std::string sB = "(9)-(1)-(2)-(3)-(4)-(5)-(6)-(7)-(8)";  // -27
  const std::string sC = "(2)*(2)*(2)*(2)*(2)*(2)*(2)*(2)*(x)";  // 256x
  std::string s = "(" + sA + ")/(" + sB + ")+(" + sC + ")";
  Evaluador e;
  e.Compilar(s, 0.0F, 0.0F);
  ASSERT_EQ(e.bRechazado, 0);
  ASSERT_EQ(e.iUltimaSubExpr, 30);
  EXPECT_STREQ(e.sSubExpr[23], "6");
  EXPECT_STREQ(e.sSubExpr[29], "@]+@\\+@[+@Z+@Y+@X+@W+@V+@U");
  EXPECT_STREQ(e.sSubExpr[30], "@^/@T+@J");
  EXPECT_EQ(Operandos(e, 30), "^TJ");
  EXPECT_EQ(Operadores(e, 30), "/+F");
  const float x = 0.25F;
  const float y = 100.0F;
  const float fEsperado = static_cast<float>(static_cast<double>(45.0F / -27.0F) + 64.0);
  EXPECT_TRUE(MismosBits(e.Evaluar(x, y), fEsperado));
  EXPECT_TRUE(MismosBits(e.fValores[29], 45.0F));

  // The most groups that fit: 32 nested ones, so that the names reach "`";
  // each level works one operator on the level inside it.
  const char kOps[] = "+-*/";
  std::string sAnidado = std::string(32, '(') + "x+1)";
  float fMano = x + 1.0F;
  for (int k = 1; k < 32; ++k) {
    const char cOp = kOps[k % 4];
    const int iDigito = 1 + k % 9;
    if (k < 30) {
      sAnidado += std::string(1, cOp) + static_cast<char>('0' + iDigito);
      const auto d = static_cast<float>(iDigito);
      fMano = cOp == '+' ? fMano + d : cOp == '-' ? fMano - d : cOp == '*' ? fMano * d : fMano / d;
    }
    sAnidado += ")";
  }
  ASSERT_LE(sAnidado.size(), 126U);
  e.Compilar(sAnidado, 0.0F, 0.0F);
  ASSERT_EQ(e.bRechazado, 0);
  ASSERT_EQ(e.iUltimaSubExpr, 32);
  EXPECT_EQ(Operandos(e, 24)[0], 'X');
  EXPECT_STREQ(e.sSubExpr[32], "@`");
  EXPECT_TRUE(MismosBits(e.Evaluar(x, y), fMano));
}

TEST(Compilar, RechazaLoQueNoCabe) {
  const std::string s26 = Unos(26);
  struct Caso {
    std::string sTexto;
    bool bRechazado;
    float fValor;  // of an accepted text at x = 2
  };
  const Caso kCasos[] = {
      // 126 normalised characters fit, 127 do not; blanks do not count.
      {"-(" + s26 + ")+(" + s26 + ")+(" + Unos(8) + ")", false, 8},
      {"(" + s26 + ")+(" + s26 + ")+(" + Unos(9) + ")", true, 0},
      {std::string(200, ' ') + "-(" + s26 + ")+(" + s26 + ")+(" + Unos(8) + ")", false, 8},
      // 32 groups fit, 33 do not.
      {std::string(32, '(') + "x" + std::string(32, ')'), false, 2},
      {std::string(33, '(') + "x" + std::string(33, ')'), true, 0},
      // 26 operands in one sub-expression fit, 27 do not, also in a group
      // and when the leading-minus rule adds the 27th.
      {s26, false, 26},
      {Unos(27), true, 0},
      {"(" + Unos(27) + ")", true, 0},
      {"-" + s26, true, 0},
      {std::string(26, '1'), false, 1},  // operands side by side: no operators
      {std::string(27, '1'), true, 0},
      {"(" + Repetir("x+", 46) + "x)", true, 0},  // 93 characters in one group
      {"x" + Repetir("+", 25) + "1", false, 3},
      {"x" + Repetir("+", 26) + "1", true, 0},
  };
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.sTexto);
    Evaluador e;
    std::string s = c.sTexto;
    const float v = e.Compilar(s, 2.0F, 0.0F);
    EXPECT_EQ(e.bRechazado, c.bRechazado ? 1 : 0);
    EXPECT_TRUE(MismosBits(v, c.fValor));
    EXPECT_TRUE(MismosBits(e.Evaluar(2.0F, 1.0F), c.fValor));
  }
  // A refusal leaves nothing of an earlier formula behind, and the next
  // accepted text clears it.
  Evaluador e;
  std::string s = "x+1";
  e.Compilar(s, 0.0F, 0.0F);
  s = Unos(27);
  e.Compilar(s, 0.0F, 0.0F);
  EXPECT_EQ(e.bRechazado, 1);
  EXPECT_TRUE(MismosBits(e.Evaluar(5.0F, 5.0F), 0.0F));
  s = "x+1";
  e.Compilar(s, 0.0F, 0.0F);
  EXPECT_EQ(e.bRechazado, 0);
  EXPECT_TRUE(MismosBits(e.Evaluar(5.0F, 5.0F), 6.0F));
}

TEST(Compilar, TextosMalFormados) {
  // Whatever names no sub-expression computed before reads 0.
  const CasoValor kCasos[] = {
      {"(", 3, 0, 0, 0},                         // stays as the literal "<"
      {")", 3, 0, 0, 0},    {"()", 3, 0, 0, 0},  // an empty group
      {"x@", 3, 0, 3, 0},                        // a reference with no name
      {"@", 3, 0, 0, 0},    {"@@", 3, 0, 0, 0},
      {"+x", 3, 0, 3, 0},    // the missing operand after "+"
      {"((x)", 3, 0, 0, 0},  // "<@A": the first operand is the "<"
      {"(x))", 3, 0, 3, 0}, {"a+1", 3, 0, 1, 0},
      {"[+1", 3, 0, 1, 0},  {"(@[)+1", 3, 0, 1, 0},  // a name of no group
      {"x*/y", 3, 4, 0, 1}, {"x++", 3, 0, 3, 0},
      {"^", 3, 0, 0, 0},
  };
  for (const CasoValor& c : kCasos) {
    SCOPED_TRACE(c.sTexto);
    Evaluador e;
    std::string s = c.sTexto;
    e.Compilar(s, 0.0F, 0.0F);
    EXPECT_EQ(e.bRechazado, 0);
    EXPECT_TRUE(MismosBits(e.Evaluar(c.x, c.y), c.fEsperado));
    EXPECT_EQ(e.bError, c.bError);
  }
  // A reference to a later group reads 0, not that group's value from the
  // evaluation before: group 0 names "[", the group 26 levels out.
  Evaluador e;
  std::string s = std::string(27, '(') + "@[+x" + std::string(27, ')');
  e.Compilar(s, 1.0F, 0.0F);
  ASSERT_EQ(e.iUltimaSubExpr, 27);
  EXPECT_TRUE(MismosBits(e.fValores[26], 1.0F));
  EXPECT_TRUE(MismosBits(e.Evaluar(1.0F, 0.0F), 1.0F));
  EXPECT_TRUE(MismosBits(e.Evaluar(1.0F, 0.0F), 1.0F));
}

// Random texts over the characters that matter, most of them malformed and
// some too long: they compile and evaluate without undefined behaviour (the
// sanitizer build checks that), a refusal yields 0, and the evaluation with
// the caller's storage matches Evaluar bit for bit.
TEST(Calcular, IgualQueEvaluar) {
  static const char kSimbolos[] = "()()xy0123456789+-*/^@.[]`aX \t\x1f\x80";
  srand(12345);
  std::vector<std::string> vTextos;
  for (int k = 0; k < 3000; ++k) {
    std::string s(static_cast<std::size_t>(rand() % 150), ' ');
    for (char& c : s) c = kSimbolos[rand() % (sizeof kSimbolos - 1)];
    vTextos.push_back(s);
  }
  Generador g;
  ASSERT_EQ(g.CrearAlfabeto(10, 35, 35, 20), Retorno::kHecho);
  for (std::uint32_t L = 0; L < 50; L += 7) {
    g.GenerarExpresion(10, 35, 35, 20, L);
    vTextos.emplace_back(g.sExpr);
  }
  const float kPuntos[][2] = {{0, 0}, {1, 2}, {-3.5F, 7}, {1e30F, -1e30F}, {kNaN, 1}};
  int iRechazados = 0;
  for (std::string& s : vTextos) {
    Evaluador e;
    e.Compilar(s, 0.0F, 0.0F);
    iRechazados += e.bRechazado;
    const Evaluador& c = e;
    for (const auto& p : kPuntos) {
      float fTrabajo[kCeldasTrabajo];
      std::uint8_t bFallo = 7;
      const float fCalculado = c.Calcular(p[0], p[1], fTrabajo, bFallo);
      const float fEvaluado = e.Evaluar(p[0], p[1]);
      ASSERT_TRUE(MismosBits(fCalculado, fEvaluado)) << s;
      ASSERT_EQ(bFallo, e.bError) << s;
      if (e.bRechazado != 0) {
        ASSERT_TRUE(MismosBits(fEvaluado, 0.0F)) << s;
      }
    }
  }
  // Both kinds of text were met.
  EXPECT_GT(iRechazados, 0);
  EXPECT_LT(iRechazados, static_cast<int>(vTextos.size()));
}

// Every point of a batch, whatever its place and its neighbours, gets bit
// for bit what Calcular gives there alone, on every instruction set the
// machine runs (the generic one included) and at every batch length around
// the kernels' widths: generated formulas of every length (divisions by
// values that can be 0, "^" terms, deep groups), malformed and refused
// texts, at points mixing ordinary values, both zeros, infinities, NaN,
// huge coordinates and values whose products or sums overflow.
TEST(CalcularPuntos, IgualQueCalcularEnCadaPuntoYEnCadaObjetivo) {
  const float kInf = std::numeric_limits<float>::infinity();
  const float kMax = std::numeric_limits<float>::max();
  const float kValores[] = {0.0F, -0.0F, 1.0F,   -1.0F,         2.0F,          0.5F,     -3.25F,
                            7.0F, 9.0F,  1e-40F, 1e30F,         -1e30F,        kInf,     -kInf,
                            kNaN, 3e38F, kMax,   2147483648.0F, 4294967040.0F, 12345.0F, -0.75F};
  constexpr std::size_t kNumValores = sizeof kValores / sizeof kValores[0];
  std::vector<std::string> vTextos = {"x/y", "1/(x-y)", "x^y+2", "(x*y)/(y*x)-1", "", "((x", "-x",
                                      // sums past the largest float, and back below it
                                      "x+x+y", "x*x-y*y", "x+x-x-y", "(x+y)*(x+y)/2"};
  vTextos.push_back(Repetir("(x+", 40) + "y" + Repetir(")", 40));  // refused: too deep
  Generador g;
  for (const auto& a :
       {std::array<std::uint32_t, 4>{10, 35, 35, 20}, std::array<std::uint32_t, 4>{30, 30, 30, 10},
        std::array<std::uint32_t, 4>{50, 40, 0, 10}}) {
    ASSERT_EQ(g.CrearAlfabeto(a[0], a[1], a[2], a[3]), Retorno::kHecho);
    for (std::uint32_t L = 0; L < 50; L += 3) {
      g.GenerarExpresion(a[0], a[1], a[2], a[3], L);
      vTextos.emplace_back(g.sExpr);
    }
  }
  constexpr std::size_t kMaxPuntos = 100;
  const std::size_t kLargos[] = {1, 3, 15, 16, 17, 31, 32, 33, 40, 64, 65, kMaxPuntos};
  srand(777);
  int iFallos = 0, iBuenos = 0, iInfinitos = 0;
  for (std::string& s : vTextos) {
    Evaluador e;
    e.Compilar(s, 0.0F, 0.0F);
    const Evaluador& c = e;
    for (const std::size_t n : kLargos) {
      float x[kMaxPuntos], y[kMaxPuntos];
      for (std::size_t k = 0; k < n; ++k) {
        x[k] = kValores[static_cast<std::size_t>(rand()) % kNumValores];
        y[k] = kValores[static_cast<std::size_t>(rand()) % kNumValores];
      }
      for (const Objetivo eObjetivo : ObjetivosDeLaMaquina()) {
        ASSERT_TRUE(ForzarObjetivo(eObjetivo));
        float fLote[kMaxPuntos];
        c.CalcularPuntos(x, y, n, fLote);
        for (std::size_t k = 0; k < n; ++k) {
          float fTrabajo[kCeldasTrabajo];
          std::uint8_t bFallo = 0;
          const float fSolo = c.Calcular(x[k], y[k], fTrabajo, bFallo);
          ASSERT_TRUE(MismoValor(fLote[k], fSolo))
              << s << " at (" << x[k] << "," << y[k] << "), point " << k << " of " << n << " on "
              << NombreDe(eObjetivo);
          iFallos += bFallo;
          iBuenos += bFallo == 0 && fSolo != 0.0F;
          iInfinitos += std::isinf(fSolo) ? 1 : 0;
        }
      }
    }
  }
  ASSERT_TRUE(ForzarObjetivo(std::nullopt));
  // Batches mixed points whose divisions failed with points of real values
  // and with infinite ones.
  EXPECT_GT(iFallos, 0);
  EXPECT_GT(iBuenos, 0);
  EXPECT_GT(iInfinitos, 0);
}

// A sum over a rectangle changes, on every instruction set, exactly at the
// points inside it (edges included), by what Calcular gives at the
// coordinates' nearest floats; the others keep their bits, -0 included.
// Coordinates near the rectangles' edges and near 2^32, whose floats round.
TEST(SumarDentro, IgualQueSumarPuntoAPuntoDentroDelRectangulo) {
  const float kInf = std::numeric_limits<float>::infinity();
  const Rectangulo kRectangulos[] = {{10, 20, 30, 40},
                                     {0, 0, 0, 0},
                                     {0, 0, UINT32_MAX, UINT32_MAX},
                                     {4294967000U, 5, UINT32_MAX, 7}};
  const std::uint32_t kCoordenadas[] = {
      0,  1,  5,  7,         9,           10,          11,          20,          29,        30,
      31, 40, 41, 16777217U, 4294967000U, 4294967040U, 4294967167U, 4294967168U, UINT32_MAX};
  const float kSumas[] = {0.0F, -0.0F, 1.5F, -2.0F, 3e38F, -kInf, kNaN};
  std::vector<std::string> vTextos = {"x/y", "x-y", "1/(x-30)", "x*y*y", "(x+y)*3e", "7"};
  Generador g;
  ASSERT_EQ(g.CrearAlfabeto(30, 30, 30, 10), Retorno::kHecho);
  for (std::uint32_t L = 5; L < 50; L += 11) {
    g.GenerarExpresion(30, 30, 30, 10, L);
    vTextos.emplace_back(g.sExpr);
  }
  constexpr std::size_t kMaxPuntos = 80;
  srand(4242);
  int iDentro = 0, iFuera = 0;
  for (std::string& s : vTextos) {
    Evaluador e;
    e.Compilar(s, 0.0F, 0.0F);
    const Evaluador& c = e;
    for (const Rectangulo& r : kRectangulos) {
      for (const std::size_t n :
           {std::size_t{1}, std::size_t{16}, std::size_t{23}, std::size_t{40}, kMaxPuntos}) {
        std::uint32_t x[kMaxPuntos], y[kMaxPuntos];
        float fInicial[kMaxPuntos];
        for (std::size_t k = 0; k < n; ++k) {
          x[k] = kCoordenadas[static_cast<std::size_t>(rand()) % std::size(kCoordenadas)];
          y[k] = kCoordenadas[static_cast<std::size_t>(rand()) % std::size(kCoordenadas)];
          fInicial[k] = kSumas[static_cast<std::size_t>(rand()) % std::size(kSumas)];
        }
        for (const Objetivo eObjetivo : ObjetivosDeLaMaquina()) {
          ASSERT_TRUE(ForzarObjetivo(eObjetivo));
          float fSuma[kMaxPuntos];
          std::copy_n(fInicial, n, fSuma);
          c.SumarDentro(r, x, y, n, fSuma);
          for (std::size_t k = 0; k < n; ++k) {
            const bool bDentro = r.iX1 <= x[k] && x[k] <= r.iX2 && r.iY1 <= y[k] && y[k] <= r.iY2;
            float fTrabajo[kCeldasTrabajo];
            std::uint8_t bFallo = 0;
            const float fValor =
                c.Calcular(static_cast<float>(x[k]), static_cast<float>(y[k]), fTrabajo, bFallo);
            const float fEsperada = bDentro ? fInicial[k] + fValor : fInicial[k];
            ASSERT_TRUE(MismoValor(fSuma[k], fEsperada))
                << s << " at (" << x[k] << "," << y[k] << "), point " << k << " of " << n << " on "
                << NombreDe(eObjetivo);
            (bDentro ? iDentro : iFuera) += 1;
          }
        }
      }
    }
  }
  ASSERT_TRUE(ForzarObjetivo(std::nullopt));
  EXPECT_GT(iDentro, 0);
  EXPECT_GT(iFuera, 0);
}

// The generic kernel runs everywhere, the machine's widest is the one in use
// unless another is forced, and one the machine lacks cannot be forced.
TEST(CalcularPuntos, ObjetivoElegidoYForzado) {
  const auto oObjetivos = ObjetivosDeLaMaquina();
  ASSERT_FALSE(oObjetivos.empty());
  EXPECT_EQ(oObjetivos.front(), Objetivo::kGenerico);
  EXPECT_EQ(ObjetivoEnUso(), oObjetivos.back());
  for (const Objetivo eObjetivo : {Objetivo::kGenerico, Objetivo::kAvx2, Objetivo::kAvx512}) {
    const bool bCorre =
        std::find(oObjetivos.begin(), oObjetivos.end(), eObjetivo) != oObjetivos.end();
    EXPECT_EQ(ForzarObjetivo(eObjetivo), bCorre) << NombreDe(eObjetivo);
    EXPECT_EQ(ObjetivoEnUso(), bCorre ? eObjetivo : oObjetivos.back()) << NombreDe(eObjetivo);
    ASSERT_TRUE(ForzarObjetivo(std::nullopt));
  }
}

}  // namespace
}  // namespace quimeral
