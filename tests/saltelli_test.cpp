// Saltelli's design and the Sobol' indices worked out from it, against
// functions whose indices are known in closed form: Ishigami's and Sobol's
// G function.
#include "sensibilidad/saltelli.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "sensibilidad/indices_sobol.h"

namespace quimeral::sensibilidad {
namespace {

using Funcion = std::function<double(const std::vector<double>&)>;

// Crear answers with an empty optional when it refuses the sizes, and the throw turns that into a
// failed test that shows the reason instead of a dereference of nothing.
PlanSaltelli Plan(std::size_t k, std::uint64_t n, std::uint64_t iSemilla) {
  std::string sError;
  const auto o = PlanSaltelli::Crear(k, n, iSemilla, sError);
  if (!o) throw std::runtime_error(sError);
  return *o;
}

// Keeps the responses in point order, so position p of the result belongs to point p of the plan.
// The estimator and the tests that punch holes in the table both count on that order.
Respuestas Evaluar(const PlanSaltelli& oPlan, const Funcion& f) {
  Respuestas o;
  std::vector<double> x(oPlan.Claves());
  for (std::uint64_t p = 0; p < oPlan.Puntos(); ++p) {
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = oPlan.Coordenada(p, i).Valor();
    o.push_back(f(x));
  }
  return o;
}

// The generator's seed is fixed at 5, so the resampled intervals come out the same on every run.
// With iRemuestras at 0 there are no intervals, only the indices.
EstimacionSobol Estimar(const PlanSaltelli& oPlan, const Respuestas& f, std::uint32_t iRemuestras) {
  return EstimarSobol(oPlan.Claves(), oPlan.Filas(), f, iRemuestras, GeneradorDeDiseno(5));
}

TEST(PlanSaltelli, LasMatricesABTomanSoloSuColumnaDeB) {
  const PlanSaltelli oPlan = Plan(4, 64, 3);
  // Each base row takes k + 2 points: one of A, one of B and one AB for each key. With 4 keys that
  // is 6 points a row, 384 in all.
  ASSERT_EQ(oPlan.Puntos(), 64u * 6u);
  for (std::uint64_t j = 0; j < oPlan.Filas(); ++j) {
    const std::uint64_t a = j * 6 + kLugarA, b = j * 6 + kLugarB;
    for (std::size_t i = 0; i < 4; ++i) {
      const double u = oPlan.Coordenada(a, i).Valor();
      EXPECT_TRUE(u >= 0 && u < 1);
      // If A and B agreed in a column, the check below could not tell which of the two AB had
      // copied.
      EXPECT_NE(u, oPlan.Coordenada(b, i).Valor());
      for (std::size_t c = 0; c < 4; ++c) {
        const std::uint64_t ab = j * 6 + LugarAB(i);
        // For i = 2, columns 0, 1 and 3 must come from A and column 2 from B.
        const std::uint64_t iFuente = c == i ? b : a;
        // Numerators are compared, being integers, so no rounding can hide a difference.
        EXPECT_EQ(oPlan.Coordenada(ab, c).iNumerador, oPlan.Coordenada(iFuente, c).iNumerador);
      }
    }
  }
}

TEST(PlanSaltelli, LaSemillaDesplazaLaSecuencia) {
  const PlanSaltelli o1 = Plan(2, 16, 1), o1Otra = Plan(2, 16, 1), o2 = Plan(2, 16, 2);
  bool bDistintos = false;
  for (std::uint64_t p = 0; p < o1.Puntos(); ++p) {
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(o1.Coordenada(p, i).iNumerador, o1Otra.Coordenada(p, i).iNumerador);
      // One differing coordinate is enough: two seeds may still agree at some point by chance.
      bDistintos |= o1.Coordenada(p, i).iNumerador != o2.Coordenada(p, i).iNumerador;
    }
  }
  EXPECT_TRUE(bDistintos);
}

TEST(PlanSaltelli, RechazaClavesFueraDeLaTabla) {
  std::string sError;
  EXPECT_FALSE(PlanSaltelli::Crear(0, 8, 0, sError));
  EXPECT_FALSE(PlanSaltelli::Crear(MaxClavesDeSaltelli() + 1, 8, 0, sError));
  // The refusal has to quote the number of keys that was asked for.
  EXPECT_NE(sError.find(std::to_string(MaxClavesDeSaltelli() + 1)), std::string::npos) << sError;
  EXPECT_FALSE(PlanSaltelli::Crear(3, 0, 0, sError));
}

// Exact first-order and total index of one key; its position in the vector is the key's number.
struct Verdad {
  double fS1, fST;
};

void ComprobarIndices(const EstimacionSobol& o, const std::vector<Verdad>& oVerdad,
                      double fTolerancia) {
  // A failed ASSERT leaves only this helper, so a caller looping over seeds still goes on to the
  // next one.
  ASSERT_EQ(o.eCalidad, Calidad::kBien);
  ASSERT_EQ(o.oClaves.size(), oVerdad.size());
  for (std::size_t i = 0; i < oVerdad.size(); ++i) {
    const IndiceSobol& x = o.oClaves[i];
    EXPECT_NEAR(x.fS1, oVerdad[i].fS1, fTolerancia) << "S1 of key " << i;
    EXPECT_NEAR(x.fST, oVerdad[i].fST, fTolerancia) << "ST of key " << i;
    // The intervals are optional and are dereferenced below, so callers must ask for resamples.
    ASSERT_TRUE(x.oS1 && x.oST);
    EXPECT_LE(x.oS1->fBajo, oVerdad[i].fS1) << "S1 of key " << i;
    EXPECT_GE(x.oS1->fAlto, oVerdad[i].fS1) << "S1 of key " << i;
    EXPECT_LE(x.oST->fBajo, oVerdad[i].fST) << "ST of key " << i;
    EXPECT_GE(x.oST->fAlto, oVerdad[i].fST) << "ST of key " << i;
    // An interval that covers by being huge proves nothing.
    EXPECT_LT(x.oS1->fAlto - x.oS1->fBajo, 0.15) << "S1 of key " << i;
    EXPECT_LT(x.oST->fAlto - x.oST->fBajo, 0.15) << "ST of key " << i;
  }
}

TEST(EstimarSobol, Ishigami) {
  constexpr double a = 7, b = 0.1, pi = std::numbers::pi;
  const Funcion f = [](const std::vector<double>& u) {
    // Stretches each unit coordinate to the range from -pi to pi, where the closed forms below
    // hold.
    const double x1 = -pi + 2 * pi * u[0], x2 = -pi + 2 * pi * u[1], x3 = -pi + 2 * pi * u[2];
    return std::sin(x1) + a * std::sin(x2) * std::sin(x2) + b * std::pow(x3, 4) * std::sin(x1);
  };
  const double pi4 = std::pow(pi, 4), pi8 = std::pow(pi, 8);
  // Partial variances: v1 and v2 of x1 and x2 alone, v13 of x1 and x3 together. x3 has no effect
  // by itself, so its first-order index is 0 while its total is v13 / v.
  const double v1 = 0.5 * (1 + b * pi4 / 5) * (1 + b * pi4 / 5), v2 = a * a / 8;
  const double v13 = 8 * b * b * pi8 / 225;
  const double v = v1 + v2 + v13;
  // The figures of the literature: 0.3139, 0.4424, 0 and 0.5576, 0.4424, 0.2437.
  const std::vector<Verdad> oVerdad = {{v1 / v, (v1 + v13) / v}, {v2 / v, v2 / v}, {0, v13 / v}};
  // Checks the closed forms against the published figures first, so a slip in them is not taken
  // for an error of the estimator.
  ASSERT_NEAR(oVerdad[0].fS1, 0.3139, 1e-4);
  ASSERT_NEAR(oVerdad[2].fST, 0.2437, 1e-4);
  for (const std::uint64_t iSemilla : {0, 1, 2}) {
    SCOPED_TRACE(iSemilla);
    // 8192 rows of 5 points, 40960 evaluations for each seed.
    const PlanSaltelli oPlan = Plan(3, std::uint64_t{1} << 13, iSemilla);
    ComprobarIndices(Estimar(oPlan, Evaluar(oPlan, f), 1000), oVerdad, 0.02);
  }
}

TEST(EstimarSobol, FuncionGDeSobol) {
  // The smaller the coefficient, the more its key matters: 0 gives a partial variance of 1/3, 1
  // gives 1/12, and 99 only 1/30000.
  const std::vector<double> oA = {0, 1, 4.5, 9, 99, 99, 99, 99};
  const Funcion g = [&oA](const std::vector<double>& u) {
    double fProducto = 1;
    for (std::size_t i = 0; i < oA.size(); ++i) {
      fProducto *= (std::fabs(4 * u[i] - 2) + oA[i]) / (1 + oA[i]);
    }
    return fProducto;
  };
  std::vector<double> oParciales;
  double fTotal = 1;
  for (const double x : oA) {
    oParciales.push_back(1 / (3 * (1 + x) * (1 + x)));
    fTotal *= 1 + oParciales.back();
  }
  // The factors are independent with mean 1, so the variance of their product is the product of
  // all (1 + vi), less 1.
  const double v = fTotal - 1;
  std::vector<Verdad> oVerdad;
  // Dividing fTotal by 1 + vi takes out the key's own factor; what is left, times vi, is the share
  // of every term the key enters.
  for (const double vi : oParciales) oVerdad.push_back({vi / v, vi * fTotal / (1 + vi) / v});
  const PlanSaltelli oPlan = Plan(8, std::uint64_t{1} << 13, 4);
  ComprobarIndices(Estimar(oPlan, Evaluar(oPlan, g), 1000), oVerdad, 0.02);
}

// A base row lacking a response anywhere counts for nothing: the indices
// are those of the table without it.
TEST(EstimarSobol, LasFilasIncompletasSeDejanFuera) {
  const Funcion f = [](const std::vector<double>& u) {
    return u[0] + 2 * u[1] * u[1] + u[0] * u[1];
  };
  const PlanSaltelli oPlan = Plan(2, 64, 9);
  Respuestas oTodas = Evaluar(oPlan, f), oConHuecos = oTodas, oSinEsas;
  // With 4 points a row, these five holes fall in rows 0, 7, 7, 40 and 63. Row 7 has two of them
  // and must still count as one omitted row.
  for (const std::uint64_t p : {0u, 4u * 7 + 1, 4u * 7 + 3, 4u * 40 + 3, 4u * 63 + 2}) {
    oConHuecos[p].reset();
  }
  for (std::uint64_t j = 0; j < 64; ++j) {
    if (j == 0 || j == 7 || j == 40 || j == 63) continue;
    for (std::uint64_t m = 0; m < 4; ++m) oSinEsas.push_back(oTodas[j * 4 + m]);
  }
  const EstimacionSobol o = Estimar(oPlan, oConHuecos, 0);
  // Called directly because Estimar would pass the plan's 64 rows, and this table has 60.
  const EstimacionSobol oEsperada = EstimarSobol(2, 60, oSinEsas, 0, GeneradorDeDiseno(5));
  EXPECT_EQ(o.iUsadas, 60u);
  EXPECT_EQ(o.iOmitidas, 4u);
  ASSERT_EQ(o.eCalidad, Calidad::kBien);
  for (std::size_t i = 0; i < 2; ++i) {
    // Exact equality: the skipped rows must not leave even a rounding difference.
    EXPECT_EQ(o.oClaves[i].fS1, oEsperada.oClaves[i].fS1);
    EXPECT_EQ(o.oClaves[i].fST, oEsperada.oClaves[i].fST);
    EXPECT_FALSE(o.oClaves[i].oS1);
  }
}

TEST(EstimarSobol, DiceCuandoNoHayQueEstimar) {
  const PlanSaltelli oPlan = Plan(2, 12, 0);
  // A constant response has no variance to share out, and dividing by it would give no meaningful
  // index.
  Respuestas oConstante(oPlan.Puntos(), 4.0);
  EXPECT_EQ(Estimar(oPlan, oConstante, 100).eCalidad, Calidad::kSinVarianza);
  Respuestas oPocas = Evaluar(oPlan, [](const std::vector<double>& u) { return u[0]; });
  // The holes fall in rows 2, 5 and 11, one in each.
  oPocas[4 * 2].reset();
  oPocas[4 * 5 + 3].reset();
  oPocas[4 * 11 + 1].reset();  // 9 rows left
  const EstimacionSobol o = Estimar(oPlan, oPocas, 100);
  EXPECT_EQ(o.eCalidad, Calidad::kPocasFilas);
  // The omitted rows are still counted when the estimate is refused, though no key gets an entry.
  EXPECT_EQ(o.iOmitidas, 3u);
  EXPECT_TRUE(o.oClaves.empty());
}

}  // namespace
}  // namespace quimeral::sensibilidad
