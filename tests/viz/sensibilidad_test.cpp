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
#include "viz/textos_svg.h"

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

// Thirteen keys as a screening gives them, several crowded by the origin
// and two pairs nearly on top of one another, all with intervals: in the
// SVG each label's box covers no other label, no dot and no whisker, and a
// label away from its dot has a line that leads to it.
TEST(GraficoDeMorris, TreceRotulosLibresEnElSvg) {
  std::vector<PuntoDeMorris> oClaves;
  const struct {
    const char* s;
    double fMu, fSigma, fBajo, fAlto;
  } kClaves[] = {
      {"iTotalOrg", 40, 30, 25, 55},     {"iTotalMat", 38, 29, 20, 52},
      {"iMaxMatTip", 22, 12, 10, 34},    {"iTipMatEsp", 21, 13, 12, 33},
      {"iXmax", 12, 20, 2, 24},          {"iYmax", 3, 2, 0.5, 6},
      {"iTotalTip", 2, 1.5, 0.2, 4},     {"iTotalEsp", 1.5, 2.2, 0, 3.5},
      {"iTotalAmb", 1, 0.8, 0, 2.5},     {"iTolVivoMin", 0.8, 1.1, 0.1, 2},
      {"iTolVivoMax", 0.6, 0.4, 0, 1.4}, {"iLongExprAmb", 0.3, 0.3, 0, 1},
      {"iProbN", 0.1, 0.1, 0, 0.5},
  };
  for (const auto& k : kClaves) oClaves.push_back({k.s, k.fMu, k.fSigma, Tramo{k.fBajo, k.fAlto}});
  const std::string sSvg =
      GraficoDeMorris({{"ends_after_mean", "R = 20", "", oClaves}}, "R = 20", {"w.ini", 1, 10});
  using Caja = std::array<double, 4>;
  const auto Cubre = [](const Caja& a, const Caja& b) {
    constexpr double e = 0.05;  // the SVG's numbers have one decimal
    return a[0] + e < b[2] && b[0] + e < a[2] && a[1] + e < b[3] && b[1] + e < a[3];
  };
  const auto Numero = [](const std::string& s, const char* sNombre) {
    return std::stod(prueba::Atributo(s, sNombre));
  };
  std::vector<Caja> oPuntos, oBigotes, oGuias;
  for (std::size_t i = sSvg.find("<circle "); i != std::string::npos;
       i = sSvg.find("<circle ", i + 1)) {
    const std::string e = sSvg.substr(i, sSvg.find('>', i) - i);
    const double cx = Numero(e, "cx"), cy = Numero(e, "cy"), r = Numero(e, "r");
    oPuntos.push_back({cx - r, cy - r, cx + r, cy + r});
  }
  for (std::size_t i = sSvg.find("<line "); i != std::string::npos;
       i = sSvg.find("<line ", i + 1)) {
    const std::string e = sSvg.substr(i, sSvg.find('>', i) - i);
    const Caja c{
        std::min(Numero(e, "x1"), Numero(e, "x2")), std::min(Numero(e, "y1"), Numero(e, "y2")),
        std::max(Numero(e, "x1"), Numero(e, "x2")), std::max(Numero(e, "y1"), Numero(e, "y2"))};
    if (prueba::Atributo(e, "stroke-width") == "1.2") oBigotes.push_back(c);
    if (prueba::Atributo(e, "stroke-width") == "0.6") oGuias.push_back(c);
  }
  ASSERT_EQ(oPuntos.size(), 13u);
  ASSERT_EQ(oBigotes.size(), 3 * 13u);  // a line and two ends each
  std::vector<Caja> oRotulos;
  for (const prueba::TextoSvg& t : prueba::TextosSvg(sSvg)) {
    const auto p = std::find_if(std::begin(kClaves), std::end(kClaves),
                                [&](const auto& k) { return t.sTexto == k.s; });
    if (p == std::end(kClaves)) continue;
    const Caja c{t.x, t.y - kLetraChica, t.x + AnchoDeTexto(t.sTexto, kLetraChica), t.y + 3};
    for (const Caja& o : oRotulos) EXPECT_FALSE(Cubre(c, o)) << t.sTexto << " over a label";
    for (const Caja& o : oPuntos) EXPECT_FALSE(Cubre(c, o)) << t.sTexto << " over a dot";
    for (const Caja& o : oBigotes) EXPECT_FALSE(Cubre(c, o)) << t.sTexto << " over a whisker";
    // Near its own dot, or a leader line ends on its box.
    const Caja& d = oPuntos[static_cast<std::size_t>(p - std::begin(kClaves))];
    const double fLejos = std::max({c[0] - d[2], d[0] - c[2], c[1] - d[3], d[1] - c[3]});
    const bool bGuia = std::any_of(oGuias.begin(), oGuias.end(), [&](const Caja& g) {
      return Cubre(Caja{g[0] - 0.2, g[1] - 0.2, g[2] + 0.2, g[3] + 0.2}, c) &&
             Cubre(Caja{g[0] - 0.2, g[1] - 0.2, g[2] + 0.2, g[3] + 0.2}, d);
    });
    EXPECT_TRUE(fLejos < 6 || bGuia) << t.sTexto << " far from its dot, " << fLejos;
    oRotulos.push_back(c);
  }
  EXPECT_EQ(oRotulos.size(), 13u);
}

}  // namespace
}  // namespace quimeral::viz
