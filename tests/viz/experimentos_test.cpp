// An experiment's pictures, rendered and read back: the means and their
// bands at their heights over the key's values, heat map cells in the
// viridis colour of their value with refused points crossed, and each
// point's survival curve at its shares.
#include "viz/experimentos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <tuple>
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
// c at opacity f over white.
Color SobreBlanco(Color c, double f) {
  const auto m = [f](int v) { return static_cast<int>(v * f + 255 * (1 - f) + 0.5); };
  return {m(c.r), m(c.g), m(c.b)};
}

PuntoDeExperimento Punto(std::int32_t v, double m, double lo, double hi, double n, double nlo,
                         double nhi) {
  return {{v}, true, m, lo, hi, n, nlo, nhi, 20, static_cast<std::uint64_t>(20 * (1 - n) + 0.5)};
}

// A point somewhere in cell (f, c) of the map at fY, away from its text.
std::pair<double, double> EnLaCelda(const LaminaDeMapas& l, std::size_t f, std::size_t c,
                                    double fY) {
  const auto [x, y] = l.Centro(f, c, fY);
  return {x + l.fAnchoCelda * 0.4, y + l.fAltoCelda * 0.35};
}

TEST(GraficoDeUnaClave, MediasYBandasALaAltura) {
  SALTAR_SIN("rsvg-convert");
  const std::vector<PuntoDeExperimento> oPuntos = {Punto(10, 4, 2, 6, 0.5, 0.3, 0.7),
                                                   Punto(20, 8, 6, 10, 0.1, 0.05, 0.3),
                                                   {{30}, false, {}, {}, {}, 0, 0, 0},  // refused
                                                   Punto(40, 6, 4, 8, 0.8, 0.6, 0.9)};
  const std::optional<Imagen> o =
      prueba::Renderizar(GraficoDeUnaClave("iXmax", oPuntos, {"w.ini", 1, 5}));
  ASSERT_TRUE(o);
  const LaminaDeUnaClave l = LaminaDe(oPuntos);
  EXPECT_EQ(l.x.fDesde, 10);
  EXPECT_EQ(l.x.fHasta, 40);
  const Color kLinea = DeHex(kAzul), kBanda = SobreBlanco(DeHex(kCeleste), 0.3);
  // On the line between the first two points, at 1/4 of the way: mean 5,
  // band 3 to 7; halfway between the mean and the band's top is band only.
  EXPECT_CERCA(*o, l.x(12.5), l.yFinal(5), kLinea, 40);
  EXPECT_CERCA(*o, l.x(12.5), l.yFinal(6), kBanda, 8);
  EXPECT_CERCA(*o, l.x(12.5), l.yFinal(7.6), (Color{255, 255, 255}), 4);
  // The never-end line from 0.5 at 10 to 0.1 at 20 passes 0.3 at 15.
  EXPECT_CERCA(*o, l.x(15), l.yNunca(0.3), DeHex(kBermellon), 50);
  // The refused point is crossed in the strip above each panel, not at its
  // foot where it would read as a value of 0, and the line goes from 20
  // straight to 40 (7 at 30).
  for (const auto& [fFranja, y] :
       {std::pair{l.fFranjaFinal, l.yFinal}, {l.fFranjaNunca, l.yNunca}}) {
    EXPECT_LT(fFranja, y.fPx1);
    EXPECT_CERCA(*o, l.x(30), fFranja, (Color{0, 0, 0}), 90);
    EXPECT_CERCA(*o, l.x(30), y.fPx0 - 6, (Color{255, 255, 255}), 4);
  }
  EXPECT_CERCA(*o, l.x(30), l.yFinal(7), kLinea, 40);
}

// ends_after is over the runs that end: the panel and its axis say so and
// print how many ended at each point; the legend's swatches look like what
// they name (a band is 30 % opaque, a swatch of it too).
TEST(GraficoDeUnaClave, SobreCuantasCorridasYConSuLeyenda) {
  SALTAR_SIN("rsvg-convert");
  std::vector<PuntoDeExperimento> oPuntos = {Punto(10, 4, 2, 6, 0.5, 0.3, 0.7),
                                             Punto(20, 8, 6, 10, 0.1, 0.05, 0.3)};
  oPuntos[0].iTerminan = 13;
  oPuntos[1].iTerminan = 17;
  const std::string sSvg = GraficoDeUnaClave("iXmax", oPuntos, {"w.ini", 1, 20});
  const std::optional<Imagen> o = prueba::Renderizar(sSvg);
  ASSERT_TRUE(o);
  const LaminaDeUnaClave l = LaminaDe(oPuntos);
  const std::vector<prueba::TextoSvg> oTextos = prueba::TextosSvg(sSvg);
  const auto Buscar = [&](const std::string& s) {
    return std::find_if(oTextos.begin(), oTextos.end(),
                        [&](const prueba::TextoSvg& t) { return t.sTexto == s; });
  };
  for (const auto& [sCuantos, v] : {std::pair{"13", 10}, {"17", 20}}) {
    const auto t = Buscar(sCuantos);
    ASSERT_NE(t, oTextos.end()) << sCuantos;
    EXPECT_NEAR(t->x, l.x(v), 0.1);
    EXPECT_LT(t->y, l.yFinal.fPx1);
    EXPECT_GT(t->y, kPanelArriba);
  }
  EXPECT_NE(Buscar("ends_after of the runs that end"), oTextos.end()) << "the y axis";
  EXPECT_NE(sSvg.find("ends_after of the runs that end: mean"), std::string::npos);
  // Each band's swatch is the colour of the band as drawn.
  for (const auto& [sEntrada, x, y, sColor] :
       {std::tuple{"its 95% t interval", l.x(12.5), l.yFinal(6), kCeleste},
        {"its Wilson 95% interval", l.x(15), l.yNunca(0.2), kNaranja}}) {
    SCOPED_TRACE(sEntrada);
    const auto t = Buscar(sEntrada);
    ASSERT_NE(t, oTextos.end());
    EXPECT_CERCA(*o, x, y, SobreBlanco(DeHex(sColor), 0.3), 8);
    EXPECT_CERCA(*o, t->x - 21, t->y - 4, o->En(x, y), 4);
  }
}

// Keys over orders of magnitude do not crowd at the left: 30, 300 and 3000
// stand evenly apart on a log axis; one asked for (bLogX) is drawn so even
// over a narrow range, and a key that does not ask stays linear.
TEST(GraficoDeUnaClave, ClavesDeVariosOrdenesEnEjeLog) {
  SALTAR_SIN("rsvg-convert");
  const std::vector<PuntoDeExperimento> oPuntos = {Punto(30, 4, 3, 5, 0, 0, 0.2),
                                                   Punto(300, 8, 7, 9, 0, 0, 0.2),
                                                   Punto(3000, 6, 5, 7, 0, 0, 0.2)};
  const std::optional<Imagen> o =
      prueba::Renderizar(GraficoDeUnaClave("iTotalMat", oPuntos, {"w.ini", 1, 5}));
  ASSERT_TRUE(o);
  const LaminaDeUnaClave l = LaminaDe(oPuntos);
  EXPECT_NEAR(l.x(300), (l.x.fPx0 + l.x.fPx1) / 2, 0.5);
  EXPECT_CERCA(*o, l.x(300), l.yFinal(8), DeHex(kAzul), 40);
  // Halfway from 30 to 300 on the page is the mean 6 of the line between.
  EXPECT_CERCA(*o, (l.x(30) + l.x(300)) / 2, l.yFinal(6), DeHex(kAzul), 40);
  const std::vector<PuntoDeExperimento> oCerca = {Punto(5, 4, 3, 5, 0, 0, 0.2),
                                                  Punto(9, 8, 7, 9, 0, 0, 0.2)};
  for (const bool bLogX : {false, true}) {
    EXPECT_EQ(LaminaDe(oCerca, bLogX).x.bLog, bLogX);
    EXPECT_EQ(GraficoDeUnaClave("iXmax", oCerca, {"w.ini", 1, 5}, bLogX).find("(log scale)") !=
                  std::string::npos,
              bLogX);
  }
}

TEST(MapasDeDosClaves, CeldasDelColorDeSuValor) {
  SALTAR_SIN("rsvg-convert");
  Rejilla r;
  r.sFilas = "iTotalOrg";
  r.sColumnas = "iXmax";
  r.oFilas = {5, 50};
  r.oColumnas = {1, 2, 3};
  r.oPuntos = {Punto(0, 2, 1, 3, 0, 0, 0.2),       Punto(0, 6, 5, 7, 0.5, 0.3, 0.7),
               Punto(0, 10, 9, 11, 1, 0.8, 1),     {{0}, false, {}, {}, {}, 0, 0, 0},
               {{0}, true, {}, {}, {}, 1, 0.7, 1},  // ran, none ends
               Punto(0, 4, 3, 5, 0.25, 0.1, 0.5)};
  const std::optional<Imagen> o = prueba::Renderizar(MapasDeDosClaves(r, {"w.ini", 1, 3}));
  ASSERT_TRUE(o);
  const LaminaDeMapas l = LaminaDe(r);
  EXPECT_EQ(l.fMenor, 0);
  EXPECT_EQ(l.fMayor, 10);
  const struct {
    std::size_t f, c;
    double fFinal, fNunca;  // the shares of the scale; < 0: grey
  } kCeldas[] = {{0, 0, 0.2, 0}, {0, 1, 0.6, 0.5}, {0, 2, 1, 1}, {1, 1, -1, 1}, {1, 2, 0.4, 0.25}};
  for (const auto& k : kCeldas) {
    SCOPED_TRACE(testing::Message() << "celda " << k.f << "," << k.c);
    const auto [x, y] = EnLaCelda(l, k.f, k.c, l.fYFinal);
    const Color kFinal = k.fFinal < 0 ? Color{0xDD, 0xDD, 0xDD} : DeHex(Hex(Viridis(k.fFinal)));
    EXPECT_CERCA(*o, x, y, kFinal, 4);
    const auto [xn, yn] = EnLaCelda(l, k.f, k.c, l.fYNunca);
    EXPECT_CERCA(*o, xn, yn, DeHex(Hex(Viridis(k.fNunca))), 4);
  }
  // The refused point: grey, crossed in black through its centre.
  for (const double fY : {l.fYFinal, l.fYNunca}) {
    const auto [x, y] = l.Centro(1, 0, fY);
    EXPECT_CERCA(*o, x, y, (Color{0, 0, 0}), 90);
    EXPECT_CERCA(*o, x + 20, y - 4, (Color{0xDD, 0xDD, 0xDD}), 4);
  }
}

// Means of 3.81 and 5.09 whose intervals overlap are not drawn darkest and
// brightest: ends_after is a count, its colours start at 0; each cell prints
// its value and how many runs it rests on, and the titles say what the
// colours are.
TEST(MapasDeDosClaves, ColoresDesdeCeroYCadaCeldaConSuValor) {
  SALTAR_SIN("rsvg-convert");
  Rejilla r;
  r.sFilas = "iTotalOrg";
  r.sColumnas = "iXmax";
  r.oFilas = {5};
  r.oColumnas = {1, 2};
  r.oPuntos = {{{0}, true, 3.81, 2.9, 4.7, 0.4, 0.2, 0.6, 20, 12},
               {{0}, true, 5.09, 4.1, 6.1, 0.75, 0.53, 0.89, 20, 5}};
  const std::string sSvg = MapasDeDosClaves(r, {"w.ini", 1, 20});
  const std::optional<Imagen> o = prueba::Renderizar(sSvg);
  ASSERT_TRUE(o);
  const LaminaDeMapas l = LaminaDe(r);
  EXPECT_EQ(l.fMenor, 0);
  EXPECT_GE(l.fMayor, 5.09);
  for (std::size_t c = 0; c < 2; ++c) {
    const auto [x, y] = EnLaCelda(l, 0, c, l.fYFinal);
    EXPECT_CERCA(*o, x, y, DeHex(Hex(Viridis(*r.oPuntos[c].oMedia / l.fMayor))), 4);
    EXPECT_GT(Distancia(o->En(x, y), DeHex(Hex(Viridis(c)))), 40) << "an end of the scale";
  }
  // Each text inside its own cell, on the map it belongs to.
  const struct {
    const char* sTexto;
    std::size_t c;
    double fY;
  } kTextos[] = {{"3.81", 0, l.fYFinal}, {"n=12", 0, l.fYFinal}, {"5.09", 1, l.fYFinal},
                 {"n=5", 1, l.fYFinal},  {"40%", 0, l.fYNunca},  {"8/20", 0, l.fYNunca},
                 {"75%", 1, l.fYNunca},  {"15/20", 1, l.fYNunca}};
  const std::vector<prueba::TextoSvg> oTextos = prueba::TextosSvg(sSvg);
  for (const auto& k : kTextos) {
    SCOPED_TRACE(k.sTexto);
    const auto t = std::find_if(oTextos.begin(), oTextos.end(),
                                [&](const prueba::TextoSvg& t) { return t.sTexto == k.sTexto; });
    ASSERT_NE(t, oTextos.end());
    const auto [cx, cy] = l.Centro(0, k.c, k.fY);
    EXPECT_LT(std::abs(t->x - cx), l.fAnchoCelda / 2);
    EXPECT_LT(std::abs(t->y - cy), l.fAltoCelda / 2);
  }
  for (const char* s : {"colour: mean ends_after of the runs that end", "scale from 0",
                        "colour: share of runs that never end"}) {
    EXPECT_NE(sSvg.find(s), std::string::npos) << s;
  }
}

// A cell whose figure rests on fewer runs than its point made (1 of 20
// ending; 3 of 20 that went well, on both maps) is striped, not the solid
// colour of one on all 20; a cell on every run stays solid.
TEST(MapasDeDosClaves, CeldaSobrePocasCorridasRayada) {
  SALTAR_SIN("rsvg-convert");
  Rejilla r;
  r.sFilas = "iTotalOrg";
  r.sColumnas = "iXmax";
  r.oFilas = {5};
  r.oColumnas = {1, 2, 3};
  r.oPuntos = {{{0}, true, 6, 5, 7, 0, 0, 0.16, 20, 20, 20},
               {{0}, true, 6, 5, 7, 0.95, 0.76, 0.99, 20, 1, 20},
               {{0}, true, 6, 5, 7, 0, 0, 0.56, 3, 3, 20}};
  const std::optional<Imagen> o = prueba::Renderizar(MapasDeDosClaves(r, {"w.ini", 1, 20}));
  ASSERT_TRUE(o);
  const LaminaDeMapas l = LaminaDe(r);
  // The share of a cell's lower left quarter (away from its text) not of
  // its colour.
  const auto Otros = [&](std::size_t c, double fY, double fParte) {
    const Color k = DeHex(Hex(Viridis(fParte)));
    const auto [cx, cy] = l.Centro(0, c, fY);
    int iOtros = 0, iTodos = 0;
    for (double y = cy + 4; y < cy + l.fAltoCelda / 2 - 2; y += 1) {
      for (double x = cx - l.fAnchoCelda / 2 + 2; x < cx - 4; x += 1) {
        ++iTodos;
        if (Distancia(o->En(x, y), k) > 30) ++iOtros;
      }
    }
    return static_cast<double>(iOtros) / iTodos;
  };
  const double fMedia = 6 / l.fMayor;
  const struct {
    std::size_t c;
    double fY, fParte;
    bool bRayada;
  } kCeldas[] = {{0, l.fYFinal, fMedia, false}, {1, l.fYFinal, fMedia, true},
                 {2, l.fYFinal, fMedia, true},  {0, l.fYNunca, 0, false},
                 {1, l.fYNunca, 0.95, false},   {2, l.fYNunca, 0, true}};
  for (const auto& k : kCeldas) {
    SCOPED_TRACE(testing::Message()
                 << "column " << k.c << (k.fY == l.fYFinal ? ", ends" : ", never"));
    if (k.bRayada) {
      EXPECT_GT(Otros(k.c, k.fY, k.fParte), 0.2);
    } else {
      EXPECT_LT(Otros(k.c, k.fY, k.fParte), 0.02);
    }
  }
}

TEST(CurvasDePuntos, CadaCurvaEnSusCuotas) {
  SALTAR_SIN("rsvg-convert");
  std::vector<CurvaDePunto> oCurvas;
  for (std::uint64_t p = 0; p < 5; ++p) {
    oCurvas.push_back(
        {p, "iXmax=" + std::to_string(p), {0, 1, 2, 3, 4, 5, 6}, {1, 1, 0.75, 0.75, 0.25, 0, 0}});
  }
  const std::string s = CurvasDePuntos(oCurvas, {{5, 13}}, {"w.ini", 1, 4});
  EXPECT_NE(s.find("9 of 14 points not drawn (5-13)"), std::string::npos);
  const std::optional<Imagen> o = prueba::Renderizar(s);
  ASSERT_TRUE(o);
  const LaminaDeCurvas l = LaminaDe(oCurvas);
  ASSERT_EQ(l.x.size(), 5U);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "panel " << i);
    EXPECT_CERCA(*o, l.x[i](2.5), l.y[i](0.75), DeHex(kAzul), 50);
    EXPECT_CERCA(*o, l.x[i](4.5), l.y[i](0.25), DeHex(kAzul), 50);
    EXPECT_CERCA(*o, l.x[i](2.5), l.y[i](0.5), (Color{255, 255, 255}), 4);
  }
}

// Small multiples share one x range, so curves compare at a glance: a curve
// that ends sooner is drawn on at its last share to the longest one's end.
TEST(CurvasDePuntos, UnMismoRangoDeCiclos) {
  SALTAR_SIN("rsvg-convert");
  std::vector<std::uint64_t> piLargas(21);
  std::iota(piLargas.begin(), piLargas.end(), 0);
  std::vector<double> pfLargas(21, 0.5);
  pfLargas[0] = 1;
  const std::vector<CurvaDePunto> oCurvas = {
      {0, "iXmax=1", {0, 1, 2, 3, 4, 5, 6}, {1, 1, 0.75, 0.75, 0.25, 0.25, 0.25}},
      {1, "iXmax=2", piLargas, pfLargas}};
  const std::optional<Imagen> o = prueba::Renderizar(CurvasDePuntos(oCurvas, {}, {"w.ini", 1, 4}));
  ASSERT_TRUE(o);
  const LaminaDeCurvas l = LaminaDe(oCurvas);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(testing::Message() << "panel " << i);
    EXPECT_EQ(l.x[i].fDesde, 0);
    EXPECT_EQ(l.x[i].fHasta, 20);
    EXPECT_EQ(l.x[i].fPx1 - l.x[i].fPx0, l.x[0].fPx1 - l.x[0].fPx0);
  }
  EXPECT_CERCA(*o, l.x[0](3.5), l.y[0](0.75), DeHex(kAzul), 50);
  EXPECT_CERCA(*o, l.x[0](15), l.y[0](0.25), DeHex(kAzul), 50);
  EXPECT_CERCA(*o, l.x[1](15), l.y[1](0.5), DeHex(kAzul), 50);
}

// Beside the curves of a design of two keys or more, each point stands at
// its first two keys' values in the viridis colour of its never-end share;
// a refused one is crossed there.
TEST(CurvasDePuntos, LaRespuestaSobreLasDosPrimerasClaves) {
  SALTAR_SIN("rsvg-convert");
  Respuesta r;
  r.sX = "iTotalMat";
  r.sY = "iTotalOrg";
  r.iClaves = 3;
  r.oPuntos = {Punto(0, 4, 3, 5, 0.1, 0, 0.3),
               Punto(0, 4, 3, 5, 0.5, 0.3, 0.7),
               Punto(0, 4, 3, 5, 0.9, 0.7, 1),
               {{0}, false, {}, {}, {}, 0, 0, 0}};
  const std::vector<std::vector<std::int32_t>> oValores = {
      {30, 10, 1}, {300, 40, 1}, {3000, 25, 2}, {1000, 12, 2}};
  for (std::size_t i = 0; i < 4; ++i) r.oPuntos[i].oValores = oValores[i];
  const std::vector<CurvaDePunto> oCurvas = {{0, "iTotalMat=30", {0, 1}, {1, 0}}};
  const std::string sSvg = CurvasDePuntos(oCurvas, {}, {"w.ini", 1, 4}, &r);
  const std::optional<Imagen> o = prueba::Renderizar(sSvg);
  ASSERT_TRUE(o);
  const LaminaDeCurvas l = LaminaDe(oCurvas, &r);
  ASSERT_TRUE(l.oRespuestaX && l.oRespuestaY);
  EXPECT_TRUE(l.oRespuestaX->bLog) << "30 to 3000 asks for a log axis";
  EXPECT_GT(l.oRespuestaX->fPx0, l.x[0].fPx1) << "beside the curves";
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const double x = (*l.oRespuestaX)(oValores[i][0]);
    const double y = (*l.oRespuestaY)(oValores[i][1]);
    EXPECT_CERCA(*o, x, y, DeHex(Hex(Viridis(r.oPuntos[i].fNunca))), 6);
  }
  const double x = (*l.oRespuestaX)(1000);
  const double y = (*l.oRespuestaY)(12);
  EXPECT_CERCA(*o, x, y, (Color{0, 0, 0}), 90);
  EXPECT_NE(sSvg.find("share of runs that never end (colour)"), std::string::npos);
  EXPECT_NE(sSvg.find("over the first two of 3 keys"), std::string::npos);
}

TEST(Svg, ExperimentosEnXmlBienFormado) {
  SALTAR_SIN("xmllint");
  const Rotulo r{"a&b<c>\"d\xF3\x01.ini", 7, 3};
  Rejilla g;
  g.sFilas = "iXmax";
  g.sColumnas = "iYmax";
  g.oFilas = {1};
  g.oColumnas = {2};
  g.oPuntos = {Punto(1, 1, 0, 2, 0, 0, 0.5)};
  const prueba::DirectorioTemporal oDir;
  Respuesta v{"iXmax", "iYmax", 2, {Punto(1, 1, 0, 2, 0, 0, 0.5)}, 0};
  v.oPuntos[0].oValores = {1, 2};
  for (const std::string& s : {GraficoDeUnaClave("iXmax", g.oPuntos, r), MapasDeDosClaves(g, r),
                               CurvasDePuntos({{3, "iXmax=1", {0, 1}, {1, 0}}}, {}, r, &v)}) {
    EXPECT_EQ(std::system(("xmllint --noout '" + oDir.Escribir("p.svg", s) + "'").c_str()), 0)
        << s.substr(0, 400);
  }
}

// A response view past its points says how many it leaves out, and names no
// file the run may not have written.
TEST(GraficoDeCurvas, LaRespuestaDiceCuantosDejaFuera) {
  const Rotulo r{"E.ini", 7, 3};
  Respuesta v{"iXmax", "iYmax", 2, {Punto(1, 1, 0, 2, 0, 0, 0.5)}, 5};
  v.oPuntos[0].oValores = {1, 2};
  const std::string s = CurvasDePuntos({{3, "iXmax=1", {0, 1}, {1, 0}}}, {}, r, &v);
  EXPECT_NE(s.find("the first 1 points; 5 more not drawn"), std::string::npos) << s;
  EXPECT_EQ(s.find("--aggregate"), std::string::npos) << s;
}

}  // namespace
}  // namespace quimeral::viz
