// The axes as drawn: over ranges of every kind, the labels an axis writes
// are distinct, increasing, round, name the value at the place they stand,
// and fit side by side.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "viz/ejes.h"
#include "viz/svg.h"
#include "viz/textos_svg.h"

namespace quimeral {
namespace {

using viz::Unidad;

struct Rango {
  const char* sNombre;
  double fDesde, fHasta;  // of the data, before the offset
  double fDesplazamiento;
  Unidad eUnidad;
};

void PrintTo(const Rango& r, std::ostream* o) { *o << r.sNombre; }

// The value a label names: "1.5k" is 1500, "20%" is 0.2.
double Leer(std::string s) {
  double fPor = 1;
  const char c = s.back();
  if (c == '%') fPor = 0.01;
  if (c == 'k') fPor = 1e3;
  if (c == 'M') fPor = 1e6;
  if (c == 'G') fPor = 1e9;
  if (c == 'T') fPor = 1e12;
  if (fPor != 1) s.pop_back();
  return std::stod(s) * fPor;
}

struct Rotulado {
  double fPosicion;
  std::string sTexto;
};

// The tick labels of the axis drawn in sSvg (its name left out).
std::vector<Rotulado> Rotulos(const std::string& sSvg, bool bHorizontal,
                              const std::string& sNombre) {
  std::vector<Rotulado> r;
  for (const prueba::TextoSvg& t : prueba::TextosSvg(sSvg)) {
    if (t.sTexto != sNombre) r.push_back({bHorizontal ? t.x : t.y, t.sTexto});
  }
  return r;
}

class Eje : public testing::TestWithParam<Rango> {};

TEST_P(Eje, RotulosDistintosCrecientesYEnSuSitio) {
  const Rango& g = GetParam();
  for (const bool bHorizontal : {true, false}) {
    SCOPED_TRACE(bHorizontal ? "x axis" : "y axis");
    const viz::Escala x{g.fDesde, g.fHasta, 100, bHorizontal ? 720.0 : 400.0};
    const viz::Escala y{g.fDesde, g.fHasta, 400, 100};
    viz::Svg oSvg(800, 500);
    if (bHorizontal) {
      viz::EjeX(oSvg, x, 400, "name", g.eUnidad, g.fDesplazamiento);
    } else {
      viz::EjeY(oSvg, y, 100, "name", g.eUnidad, g.fDesplazamiento);
    }
    const std::vector<Rotulado> r = Rotulos(std::move(oSvg).Terminar(), bHorizontal, "name");
    ASSERT_GE(r.size(), g.fHasta > g.fDesde ? 2U : 1U);
    const viz::Escala& e = bHorizontal ? x : y;
    double fPaso = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
      SCOPED_TRACE(r[i].sTexto);
      const double v = Leer(r[i].sTexto);
      // Where the label stands is where its value lies (to the picture's
      // tenth of a unit), inside the axis.
      EXPECT_NEAR(r[i].fPosicion - (bHorizontal ? 0 : viz::kLetra * 0.35), e(v - g.fDesplazamiento),
                  0.11);
      EXPECT_GE(v, g.fDesde + g.fDesplazamiento - 1e-9);
      EXPECT_LE(v, g.fHasta + g.fDesplazamiento + 1e-9);
      if (g.eUnidad == Unidad::kEntero) {
        EXPECT_EQ(v, std::round(v));
      }
      if (i == 0) continue;
      const double fAhora = v - Leer(r[i - 1].sTexto);
      EXPECT_GT(fAhora, 0) << "after " << r[i - 1].sTexto;
      if (i > 1) {
        EXPECT_NEAR(fAhora, fPaso, fPaso * 1e-9) << "uneven steps";
      }
      fPaso = fAhora;
      if (bHorizontal) {
        EXPECT_GE(std::fabs(r[i].fPosicion - r[i - 1].fPosicion),
                  (viz::AnchoDeTexto(r[i].sTexto) + viz::AnchoDeTexto(r[i - 1].sTexto)) / 2)
            << "labels overlap";
      }
    }
    if (r.size() < 2) continue;
    // A round step: 1, 2 or 5 times a power of ten.
    const double fMantisa = fPaso / std::pow(10, std::floor(std::log10(fPaso) + 1e-9));
    EXPECT_TRUE(std::fabs(fMantisa - 1) < 1e-6 || std::fabs(fMantisa - 2) < 1e-6 ||
                std::fabs(fMantisa - 5) < 1e-6)
        << "step " << fPaso;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rangos, Eje,
    testing::Values(Rango{"Shares", 0, 1, 0, Unidad::kPorcentaje},
                    Rango{"SmallShares", 0, 0.004, 0, Unidad::kPorcentaje},
                    Rango{"ThreeLines", 0, 3, 0, Unidad::kEntero},
                    Rango{"OneOrganism", 0, 1, 0, Unidad::kEntero},
                    Rango{"SevenLines", 0, 7, 0, Unidad::kEntero},
                    Rango{"NoLineButZero", 0, 0, 0, Unidad::kEntero},
                    Rango{"MillionPlusAHundred", 0, 100, 1000000, Unidad::kEntero},
                    Rango{"FourBillion", 0, 4e9, -2e9, Unidad::kEntero},
                    Rango{"FirstDrawsOfAWidePlane", 0, 32768, -2147483648.0, Unidad::kEntero},
                    Rango{"AroundZero", 0, 100, -50, Unidad::kEntero},
                    Rango{"ThirtyThousand", 0, 30000, 0, Unidad::kEntero},
                    Rango{"OnePointFiveMillion", 0, 1.5e6, 0, Unidad::kEntero},
                    Rango{"ATrillionLines", 0, 1e12, 0, Unidad::kEntero},
                    Rango{"Tenths", 0, 0.7, 0, Unidad::kReal},
                    Rango{"NegativeReals", -3.3, -0.2, 0, Unidad::kReal},
                    Rango{"RealsAcrossZero", -0.3, 0.45, 0, Unidad::kReal}),
    [](const auto& i) { return std::string(i.param.sNombre); });

// Values over orders of magnitude on a log axis: every label is the value
// it names (1000, not 3), standing where that value lies on the log scale,
// inside the range, increasing, apart from the next; labels are 1, 2 or 5
// times a power of ten wherever two such values lie inside, and powers
// alone, at one ratio apart, wherever three or more powers do.
struct RangoLog {
  const char* sNombre;
  double fDesde, fHasta;
};
void PrintTo(const RangoLog& r, std::ostream* o) { *o << r.sNombre; }
class EjeLog : public testing::TestWithParam<RangoLog> {};

TEST_P(EjeLog, RotulosQueSonLosValoresEnSuSitio) {
  const RangoLog& g = GetParam();
  for (const bool bHorizontal : {true, false}) {
    SCOPED_TRACE(bHorizontal ? "x axis" : "y axis");
    const viz::Escala e = bHorizontal ? viz::Escala{g.fDesde, g.fHasta, 100, 720, true}
                                      : viz::Escala{g.fDesde, g.fHasta, 400, 100, true};
    viz::Svg oSvg(800, 500);
    if (bHorizontal) {
      viz::EjeX(oSvg, e, 400, "name");
    } else {
      viz::EjeY(oSvg, e, 100, "name");
    }
    const std::string sSvg = std::move(oSvg).Terminar();
    EXPECT_NE(sSvg.find("name (log scale)"), std::string::npos);
    const std::vector<Rotulado> r = Rotulos(sSvg, bHorizontal, "name (log scale)");
    ASSERT_GE(r.size(), 2U);
    const double fPotencias =
        std::floor(std::log10(g.fHasta)) - std::ceil(std::log10(g.fDesde)) + 1;
    const bool bPotencias = fPotencias >= 3;
    int iRedondos = 0;  // 1, 2 or 5 times a power of ten inside the range
    for (double p = 1e-3; p < 1e10; p *= 10) {
      for (const double m : {1.0, 2.0, 5.0}) iRedondos += m * p >= g.fDesde && m * p <= g.fHasta;
    }
    const bool bRedondos = iRedondos >= 2;
    for (std::size_t i = 0; i < r.size(); ++i) {
      SCOPED_TRACE(r[i].sTexto);
      ASSERT_EQ(r[i].sTexto.find_first_not_of("0123456789."), std::string::npos);
      const double v = std::stod(r[i].sTexto);
      EXPECT_NEAR(r[i].fPosicion - (bHorizontal ? 0 : viz::kLetra * 0.35), e(v), 0.11);
      EXPECT_GE(v, g.fDesde * (1 - 1e-9));
      EXPECT_LE(v, g.fHasta * (1 + 1e-9));
      const double fPotencia = std::log10(v);
      if (bPotencias) {
        EXPECT_NEAR(fPotencia, std::round(fPotencia), 1e-9) << "not a power of ten";
      }
      const double fMantisa = v / std::pow(10, std::floor(fPotencia + 1e-9));
      if (bRedondos) {
        EXPECT_TRUE(std::fabs(fMantisa - 1) < 1e-6 || std::fabs(fMantisa - 2) < 1e-6 ||
                    std::fabs(fMantisa - 5) < 1e-6);
      }
      if (i == 0) continue;
      const double fAntes = std::stod(r[i - 1].sTexto);
      EXPECT_GT(v, fAntes);
      if (bPotencias && i > 1) {
        EXPECT_NEAR(v / fAntes, fAntes / std::stod(r[i - 2].sTexto), 1e-6) << "uneven ratios";
      }
      if (bHorizontal) {
        EXPECT_GE(std::fabs(r[i].fPosicion - r[i - 1].fPosicion),
                  (viz::AnchoDeTexto(r[i].sTexto) + viz::AnchoDeTexto(r[i - 1].sTexto)) / 2)
            << "labels overlap";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rangos, EjeLog,
    testing::Values(RangoLog{"ThirtyToFiveThousand", 30, 5000}, RangoLog{"OneToAMillion", 1, 1e6},
                    RangoLog{"AllOfInt32", 1, 2147483647}, RangoLog{"TwoToForty", 2, 40},
                    RangoLog{"WithinADecade", 30, 80}, RangoLog{"NoRoundValueInside", 31, 39}),
    [](const auto& i) { return std::string(i.param.sNombre); });

// A key's values go on a log axis when asked, or when they are positive and
// span a hundred times or more; never when one is 0 or below.
TEST(EscalaDeClave, LogCuandoLosValoresLoPiden) {
  const struct {
    double fDesde, fHasta;
    bool bPedido, bLog;
  } kCasos[] = {{30, 5000, false, true}, {1, 99, false, false},   {1, 100, false, true},
                {5, 9, true, true},      {0, 5000, false, false}, {0, 5000, true, false},
                {-10, 5000, true, false}};
  for (const auto& k : kCasos) {
    EXPECT_EQ(viz::EscalaDeClave(k.fDesde, k.fHasta, 0, 100, k.bPedido).bLog, k.bLog)
        << k.fDesde << ".." << k.fHasta << (k.bPedido ? " asked" : "");
  }
}

// A vertical axis from 0 ends on a labelled value at or just above the
// data's top: the data is never cut, and the top is never left unnamed.
TEST(TopeRedondo, TerminaEnUnRotulo) {
  for (const double f : {1.0, 3.0, 8.0, 19.0, 41.0, 99.0, 101.0, 1234.0, 974836.0, 4294967295.0}) {
    SCOPED_TRACE(f);
    const double fTope = viz::TopeRedondo(f, Unidad::kEntero, 300);
    EXPECT_GE(fTope, f);
    const std::vector<viz::Marca> r = viz::Marcas(0, fTope, Unidad::kEntero, 300, false);
    ASSERT_GE(r.size(), 2U);
    EXPECT_EQ(r.back().fValor, fTope);
    EXPECT_LT(fTope - f, r[1].fValor - r[0].fValor) << "more than a step above the data";
  }
}

}  // namespace
}  // namespace quimeral
