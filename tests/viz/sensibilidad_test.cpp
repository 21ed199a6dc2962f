// The pictures of which settings matter, rendered and read back: each
// key's S1 and ST bars reach their values with the whiskers beyond, a
// response without indices shows no bars, and each key's Morris dot sits
// at its mu* and sigma.
#include "viz/sensibilidad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/prueba.h"
#include "viz/paleta.h"
#include "viz/png_prueba.h"

namespace quimeral::viz {
namespace {

using prueba::Color;
using prueba::Imagen;

using prueba::DeHex;
using prueba::Distancia;
const Color kBlanco{255, 255, 255};

TEST(GraficoDeSobol, BarrasHastaSuIndiceYBigotesMasAlla) {
  SALTAR_SIN("rsvg-convert");
  const std::vector<PanelDeSobol> oPaneles = {
      {"ends_after_mean",
       "n = 250",
       "",
       {{"iTotalOrg", 0.5, 0.7, Tramo{0.45, 0.56}, Tramo{0.6, 0.8}},
        {"iXmax", 0.1, 0.2, Tramo{0.05, 0.15}, Tramo{0.15, 0.3}},
        {"iYmax", -0.02, 0.01, std::nullopt, std::nullopt}}},
      {"never_end", "n = 3", "too few base rows", {}},
      {"assembled_mean", "n = 250", "", {{"iXmax", 0.9, 1.1, Tramo{0.8, 1.0}, Tramo{1.0, 1.2}}}},
  };
  const std::optional<Imagen> o =
      prueba::Renderizar(GraficoDeSobol(oPaneles, "N = 256", {"w.ini", 1, 10}));
  ASSERT_TRUE(o);
  const LaminaDeSobol l = LaminaDe(oPaneles);
  // The scale takes in an ST above 1 and its interval.
  EXPECT_EQ(l.x.fHasta, 1.2);
  EXPECT_EQ(l.x.fDesde, -0.02);
  const Color kS1 = DeHex(kAzul), kST = DeHex(kNaranja);
  for (const auto& [p, i] : {std::pair<std::size_t, std::size_t>{0, 0}, {0, 1}, {2, 0}}) {
    const BarraDeSobol& b = oPaneles[p].oClaves[i];
    EXPECT_CERCA(*o, l.x(b.fS1 * 0.3), l.MedioS1(p, i), kS1, 8);
    EXPECT_CERCA(*o, l.x(b.fST * 0.3), l.MedioST(p, i), kST, 8);
    // (left of the whiskers, which run along the bars)
    // The bar stops at its value: white above and below the whisker's line
    // just past it, the whisker itself on the line.
    const double xFuera = l.x(b.fS1 + 0.3 * (b.oS1->second - b.fS1));
    EXPECT_CERCA(*o, xFuera, l.MedioS1(p, i) - 3.5, kBlanco, 8);
    EXPECT_CERCA(*o, xFuera, l.MedioS1(p, i), (Color{0, 0, 0}), 110);
    EXPECT_CERCA(*o, l.x(b.oST->second + 0.02), l.MedioST(p, i), kBlanco, 8);
  }
  // A bar below 0 goes left of the zero line.
  EXPECT_CERCA(*o, l.x(-0.01), l.MedioS1(0, 2), kS1, 20);
  EXPECT_CERCA(*o, l.x(0.005), l.MedioST(0, 2), kST, 30);
  // No bars where the indices could not be had: the panel is one line of
  // text, and the next panel starts right after it.
  EXPECT_LT(l.oArribas[2] - l.oArribas[1], 100);
}

TEST(GraficoDeMorris, CadaClaveEnSuMuEstrellaYSigma) {
  SALTAR_SIN("rsvg-convert");
  const std::vector<PanelDeMorris> oPaneles = {
      {"ends_after_mean",
       "R = 50",
       "",
       {{"iTotalOrg", 8, 2, Tramo{6, 10}},
        {"iXmax", 2, 6, Tramo{1, 3}},
        {"iYmax", 0.1, 0.05, std::nullopt}}},
      {"never_end", "R = 1", "too few trajectories", {}},
      {"immortal_mean", "R = 50", "", {{"iXmax", 0.5, 0.5, Tramo{0.2, 0.7}}}},
  };
  const std::optional<Imagen> o =
      prueba::Renderizar(GraficoDeMorris(oPaneles, "R = 50", {"w.ini", 1, 10}));
  ASSERT_TRUE(o);
  const LaminaDeMorris l = LaminaDe(oPaneles);
  ASSERT_EQ(l.x.size(), 3u);
  EXPECT_NEAR(l.x[0].fHasta, 10 * 1.08, 1e-12);  // mu*'s interval fits
  for (const std::size_t p : {0u, 2u}) {
    for (const PuntoDeMorris& k : oPaneles[p].oClaves) {
      EXPECT_CERCA(*o, l.x[p](k.fMuEstrella), l.y[p](k.fSigma), DeHex(kAzul), 30) << k.sClave;
      EXPECT_CERCA(*o, l.x[p](k.fMuEstrella), l.y[p](k.fSigma) + 12, kBlanco, 8) << k.sClave;
    }
  }
  // The interval of iTotalOrg's mu*, 6 to 10, at its sigma.
  EXPECT_CERCA(*o, l.x[0](9.5), l.y[0](2), (Color{0, 0, 0}), 110);
  EXPECT_CERCA(*o, l.x[0](10.3), l.y[0](2), kBlanco, 8);
}

// Keys crowded at the origin, as unimportant keys are, get labels that
// cover none of the others, inside the panel; a key alone keeps its label
// by its dot.
TEST(GraficoDeMorris, RotulosSinTaparse) {
  std::vector<PuntoDeMorris> oClaves;
  for (const char* s :
       {"iTotalOrg",   "iTotalTip",    "iTotalMat",    "iTotalEsp", "iTotalAmb", "iTolVivoMin",
        "iTolVivoMax", "iLongExprAmb", "iLongExprTip", "iXmax",     "iXmin",     "iYmax",
        "iYmin",       "iProbP",       "iProbN",       "iProbX",    "iProbY",    "iTipProbP",
        "iTipProbN",   "iTipProbX",    "iTipMatEsp"}) {
    oClaves.push_back({s, 0.01, 0.01, std::nullopt});
  }
  oClaves.push_back({"iMaxMatTip", 8, 5, std::nullopt});
  const LaminaDeMorris l = LaminaDe({{"r", "", "", oClaves}});
  const Escala& x = l.x[0];
  const Escala& y = l.y[0];
  const std::vector<LugarDeRotulo> o = RotulosDeMorris(oClaves, x, y);
  ASSERT_EQ(o.size(), oClaves.size());
  for (std::size_t i = 0; i < o.size(); ++i) {
    const std::array<double, 4> a = CajaDeRotulo(o[i], oClaves[i].sClave);
    EXPECT_GE(a[1], y.fPx1) << oClaves[i].sClave;
    EXPECT_LE(a[3], y.fPx0 + 3) << oClaves[i].sClave;
    for (std::size_t j = 0; j < i; ++j) {
      const std::array<double, 4> b = CajaDeRotulo(o[j], oClaves[j].sClave);
      const bool bSeCubren = a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
      EXPECT_FALSE(bSeCubren) << oClaves[i].sClave << " over " << oClaves[j].sClave;
    }
  }
  EXPECT_EQ(o.back().x, x(8) + 6);
  EXPECT_EQ(o.back().y, y(5) - 5);
}

}  // namespace
}  // namespace quimeral::viz
