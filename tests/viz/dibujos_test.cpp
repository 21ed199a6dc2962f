// The pictures as a person sees them: each SVG rendered by rsvg-convert and
// its pixels read where the world says something must show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mundo_prueba.h"
#include "sim/corrida.h"
#include "sim/destinos.h"
#include "viz/grafico.h"
#include "viz/mapa.h"
#include "viz/paleta.h"
#include "viz/png_prueba.h"
#include "viz/supervivencia.h"
#include "viz/textos_svg.h"

namespace quimeral {
namespace {

using prueba::Color;
using prueba::Imagen;
using prueba::MundoPrueba;

constexpr int kTolerancia = 6;

using prueba::DeHex;
using prueba::Distancia;
std::string Texto(Color c) {
  std::ostringstream o;
  o << "(" << c.r << "," << c.g << "," << c.b << ")";
  return o.str();
}
#define EXPECT_COLOR(oImagen, x, y, oEsperado, iTol)                                   \
  EXPECT_LE(Distancia((oImagen).En(x, y), oEsperado), iTol)                            \
      << "at " << (x) << "," << (y) << ": " << Texto((oImagen).En(x, y)) << " wanted " \
      << Texto(oEsperado)

// White under the environments' grey at the opacity the map uses.
constexpr Color kBlanco{255, 255, 255};
const Color kSoloUnAmbiente{243, 243, 243};

struct Construido {
  std::unique_ptr<MundoPrueba> p;
  Destinos oDestinos;
  Mundo& m() { return p->oMundo; }
};

// Settings written "key=value;" one after another, each read as a line.
void Construir(Construido& c, const std::string& sAjustes, std::uint32_t iSemilla) {
  c.p = std::make_unique<MundoPrueba>(iSemilla);
  std::string sLineas;
  for (const char ch : sAjustes) {
    sLineas += ch;
    if (ch == ';') sLineas += '\n';
  }
  LeerConfiguracionDeTexto(sLineas, c.m().oConfig);
  ASSERT_TRUE(prueba::Bien(c.p->Construir()));
  ASSERT_TRUE(c.oDestinos.Construir(c.m(), 2).Bien());
}

std::string Ajustes(const std::string& sPlano, int iMateriales, int iOrganismos) {
  return sPlano + "iTotalAmb=3;iTotalTip=4;iTotalMat=" + std::to_string(iMateriales) +
         ";iTotalEsp=3;iTotalOrg=" + std::to_string(iOrganismos) +
         ";iLongExprAmb=10;iProbN=40;iProbX=25;iProbY=25;iProbP=10;iLongExprTip=8;"
         "iTipProbN=50;iTipProbX=40;iTipProbP=10;iTipMatEsp=2;iMaxMatTip=1;"
         "iTolVivoMin=-6;iTolVivoMax=6;";
}

// The plane's point drawn at a pixel of the map.
struct Punto {
  std::uint32_t x, y;
};
Punto PuntoEn(const viz::Encuadre& e, double px, double py) {
  const double ox = std::floor((px - e.fIzquierda) / e.fEscalaX);
  const double oy = std::floor((e.fArriba + e.fAlto - py) / e.fEscalaY);
  return {e.iXmin + static_cast<std::uint32_t>(ox), e.iYmin + static_cast<std::uint32_t>(oy)};
}

int AmbientesEn(const Mundo& m, Punto p, std::uint32_t& iCual) {
  int n = 0;
  for (std::uint32_t i = 0; i < m.iNumAmbientes; ++i) {
    if (m.pAmbientes[i].Contiene(p.x, p.y) != 0) {
      ++n;
      iCual = i;
    }
  }
  return n;
}

double DistanciaAlPunto(const viz::Encuadre& e, const Material& o, double px, double py) {
  return std::hypot(e.CentroX(o.iX) - px, e.CentroY(o.iY) - py);
}

// The materials held by living organisms, with their fates.
std::vector<int> SuertePorMaterial(Construido& c) {
  std::vector<int> r(c.m().iNumMateriales, -1);
  for (const Destino& d : c.oDestinos.Todos()) {
    for (const std::int32_t i : c.m().MaterialesDe(c.m().pOrganismos[d.iOrganismo])) {
      r[static_cast<std::size_t>(i)] = static_cast<int>(viz::SuerteDe(d));
    }
  }
  return r;
}

// Around a circle of radius r: the share of its pixels that are dark, and
// whether those are all without colour.
struct Anillo {
  double fOscuro;
  bool bSinColor;
};
Anillo AnilloEn(const Imagen& img, double cx, double cy, double r) {
  constexpr int kPasos = 48;
  int iOscuros = 0;
  bool bSinColor = true;
  for (int k = 0; k < kPasos; ++k) {
    const double a = 2 * M_PI * k / kPasos;
    Color oMasOscuro{255, 255, 255};
    for (const double dr : {-0.5, 0.0, 0.5}) {
      const Color c = img.En(cx + (r + dr) * std::cos(a), cy + (r + dr) * std::sin(a));
      if (c.r + c.g + c.b < oMasOscuro.r + oMasOscuro.g + oMasOscuro.b) oMasOscuro = c;
    }
    if (std::max({oMasOscuro.r, oMasOscuro.g, oMasOscuro.b}) < 150) {
      ++iOscuros;
      bSinColor = bSinColor && std::max({oMasOscuro.r, oMasOscuro.g, oMasOscuro.b}) -
                                       std::min({oMasOscuro.r, oMasOscuro.g, oMasOscuro.b}) <
                                   30;
    }
  }
  return {static_cast<double>(iOscuros) / kPasos, bSinColor};
}

struct MundoDeMapa {
  const char* sNombre;
  std::string sAjustes;
  std::uint32_t iSemilla;
  bool bDeformado;
};

void PrintTo(const MundoDeMapa& m, std::ostream* o) { *o << m.sNombre; }

class Mapa : public testing::TestWithParam<MundoDeMapa> {};

struct FormaDePlano {
  const char* sNombre;
  const char* sPlano;
  int iMateriales;
};
void PrintTo(const FormaDePlano& f, std::ostream* o) { *o << f.sNombre; }
class Forma : public testing::TestWithParam<FormaDePlano> {};

// Inside an environment its grey, outside white, at a free material its
// type's colour, around a held one the ring of its fate: on a plane drawn to
// scale, on one 2^32 wide (not to scale) and on one whose bounds wrap past 0.
TEST_P(Mapa, SeVeLoQueHayEnCadaPunto) {
  SALTAR_SIN("rsvg-convert");
  Construido c;
  Construir(c, GetParam().sAjustes, GetParam().iSemilla);
  const Mundo& m = c.m();
  const viz::Encuadre e(m);
  EXPECT_EQ(e.bDeformado, GetParam().bDeformado);
  const std::optional<Imagen> o = prueba::Renderizar(viz::Mapa(m, c.oDestinos, {"w.ini", 1, 1}, 2));
  ASSERT_TRUE(o);
  const Imagen& img = *o;

  // Points whose neighbourhood (edges, dots and the environments' id labels
  // in their corners kept away) is inside exactly one environment, and
  // inside none.
  constexpr double kLejos = 3;
  const auto CercaDeUnRotulo = [&](double px, double py) {
    for (std::uint32_t i = 0; i < m.iNumAmbientes; ++i) {
      const Ambiente& a = m.pAmbientes[i];
      for (const double x : {e.Izquierda(a.iX1), e.fIzquierda, e.Izquierda(a.iX2) + e.fEscalaX - 30,
                             e.fIzquierda + e.fAncho - 30}) {
        for (const double y : {e.Tope(a.iY2), e.fArriba, e.Tope(a.iY1) + e.fEscalaY - 16,
                               e.fArriba + e.fAlto - 16}) {
          if (px > x - kLejos && px < x + 30 && py > y - kLejos && py < y + 16) return true;
        }
      }
    }
    return false;
  };
  int iDentro = 0, iFuera = 0;
  for (double py = e.fArriba + kLejos + 0.5; py < e.fArriba + e.fAlto - kLejos; py += 3) {
    for (double px = e.fIzquierda + kLejos + 0.5; px < e.fIzquierda + e.fAncho - kLejos; px += 3) {
      std::uint32_t iCual = 0, iOtro = 0;
      const int n = AmbientesEn(m, PuntoEn(e, px, py), iCual);
      if (n > 1 || CercaDeUnRotulo(px, py)) continue;
      bool bIgual = true;
      for (const double dx : {-kLejos, 0.0, kLejos}) {
        for (const double dy : {-kLejos, 0.0, kLejos}) {
          bIgual = bIgual && AmbientesEn(m, PuntoEn(e, px + dx, py + dy), iOtro) == n &&
                   (n == 0 || iOtro == iCual);
        }
      }
      for (std::uint32_t i = 0; i < m.iNumMateriales && bIgual; ++i) {
        bIgual = DistanciaAlPunto(e, m.pMateriales[i], px, py) > e.fRadio + 6;
      }
      if (!bIgual) continue;
      EXPECT_COLOR(img, px, py, n == 1 ? kSoloUnAmbiente : kBlanco, 3);
      (n == 1 ? iDentro : iFuera)++;
    }
  }
  EXPECT_GT(iDentro, 0);
  EXPECT_GT(iFuera, 0);

  const std::vector<int> oSuertes = SuertePorMaterial(c);
  int iLibres = 0, iTomados = 0;
  for (std::uint32_t i = 0; i < m.iNumMateriales; ++i) {
    const Material& a = m.pMateriales[i];
    bool bSolo = true;
    for (std::uint32_t j = 0; j < m.iNumMateriales && bSolo; ++j) {
      bSolo = j == i || DistanciaAlPunto(e, m.pMateriales[j], e.CentroX(a.iX), e.CentroY(a.iY)) >
                            2 * e.fRadio + 8;
    }
    if (!bSolo) continue;
    const double cx = e.CentroX(a.iX), cy = e.CentroY(a.iY);
    EXPECT_COLOR(img, cx, cy, DeHex(viz::ColorDeSerie(a.iTipo)), kTolerancia) << "material " << i;
    if (oSuertes[i] < 0) {
      ++iLibres;
      continue;
    }
    // Fates are told by black rings, never by a colour: soon a solid ring,
    // later a dashed one, never two solid ones.
    const Anillo o = AnilloEn(img, cx, cy, e.fRadio + 2);
    EXPECT_TRUE(o.bSinColor) << "ring of material " << i;
    const double fEsperada = oSuertes[i] == 2 ? 0.55 : 1.0;
    EXPECT_NEAR(o.fOscuro, fEsperada, 0.3) << "ring of material " << i;
    bool bAislado = true;
    for (std::uint32_t j = 0; j < m.iNumMateriales && bAislado; ++j) {
      bAislado = j == i || DistanciaAlPunto(e, m.pMateriales[j], cx, cy) > 2 * e.fRadio + 13;
    }
    if (bAislado) {
      EXPECT_NEAR(AnilloEn(img, cx, cy, e.fRadio + 4.4).fOscuro, oSuertes[i] == 3 ? 1.0 : 0.0, 0.3)
          << "second ring of material " << i;
    }
    ++iTomados;
  }
  EXPECT_GT(iLibres, 0);
  EXPECT_GT(iTomados, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Planos, Mapa,
    testing::Values(
        MundoDeMapa{"AEscala", Ajustes("iXmin=0;iXmax=120;iYmin=0;iYmax=60;", 40, 8), 5, false},
        MundoDeMapa{"DosA32",
                    Ajustes("iXmin=-2147483648;iXmax=2147483647;iYmin=0;iYmax=30;", 40, 8), 11,
                    true},
        MundoDeMapa{"Envuelto", Ajustes("iXmin=-50;iXmax=50;iYmin=-30;iYmax=40;", 40, 8), 3,
                    false}),
    [](const auto& i) { return std::string(i.param.sNombre); });

// Planes of every shape are laid out within the canvas: nothing touches its
// edges (a cut title or label would), no wide blank band is left under a
// low plane, and the environments' labels never cover each other.
TEST_P(Forma, TodoDentroDelLienzo) {
  SALTAR_SIN("rsvg-convert");
  Construido c;
  std::string sAjustes = Ajustes(GetParam().sPlano, GetParam().iMateriales, 8);
  sAjustes.replace(sAjustes.find("iTotalAmb=3"), 11, "iTotalAmb=20");
  Construir(c, sAjustes, 5);
  const viz::Encuadre e(c.m());
  const std::string sSvg = viz::Mapa(c.m(), c.oDestinos, {"a/rather/long/path/to/w.ini", 1, 1}, 2);
  const std::optional<Imagen> o = prueba::Renderizar(sSvg);
  ASSERT_TRUE(o);
  const auto Blanca = [&](double x, double y) { return Distancia(o->En(x, y), kBlanco) <= 3; };
  for (int x = 0; x < o->iAncho; ++x) {
    for (const int y : {0, 1, o->iAlto - 2, o->iAlto - 1})
      ASSERT_TRUE(Blanca(x, y)) << x << "," << y;
  }
  for (int y = 0; y < o->iAlto; ++y) {
    for (const int x : {0, 1, o->iAncho - 2, o->iAncho - 1})
      ASSERT_TRUE(Blanca(x, y)) << x << "," << y;
  }
  // Under the plane's x axis, across its width.
  int iBlancas = 0, iMasBlancas = 0;
  for (int y = static_cast<int>(e.fArriba + e.fAlto + 50); y < o->iAlto; ++y) {
    bool bBlanca = true;
    for (double x = e.fIzquierda; x < e.fIzquierda + e.fAncho && bBlanca; x += 1)
      bBlanca = Blanca(x, y);
    iBlancas = bBlanca ? iBlancas + 1 : 0;
    iMasBlancas = std::max(iMasBlancas, iBlancas);
  }
  EXPECT_LT(iMasBlancas, 60) << "blank rows under the plane";

  struct Caja {
    double x, y, w, h;
  };
  std::vector<Caja> oRotulos;
  for (const prueba::TextoSvg& t : prueba::TextosSvg(sSvg)) {
    const bool bAmbiente = t.sLetra == "11" && t.sTexto.size() > 1 && t.sTexto[0] == 'E' &&
                           t.sTexto.find_first_not_of("0123456789", 1) == std::string::npos;
    if (bAmbiente) oRotulos.push_back({t.x, t.y - 11, viz::AnchoDeTexto(t.sTexto, 11), 11});
  }
  EXPECT_FALSE(oRotulos.empty());
  for (std::size_t i = 0; i < oRotulos.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const Caja &a = oRotulos[i], &b = oRotulos[j];
      EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
          << "environment labels " << i << " and " << j << " overlap";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Planos, Forma,
    testing::Values(
        FormaDePlano{"Alto", "iXmin=0;iXmax=30;iYmin=0;iYmax=600;", 40},
        FormaDePlano{"Ancho", "iXmin=0;iXmax=600;iYmin=0;iYmax=30;", 40},
        FormaDePlano{"Cuadrado", "iXmin=0;iXmax=100;iYmin=0;iYmax=100;", 40},
        FormaDePlano{"AltoDeCeldas", "iXmin=0;iXmax=200;iYmin=0;iYmax=800;", 6000},
        FormaDePlano{"AnchoDeCeldas", "iXmin=0;iXmax=800;iYmin=0;iYmax=200;", 6000},
        FormaDePlano{"TodoElPlano",
                     "iXmin=-2147483648;iXmax=2147483647;iYmin=-2147483648;iYmax=2147483647;", 40},
        FormaDePlano{"AltoYRecortado",
                     "iXmin=1000000;iXmax=1000100;iYmin=-2000000000;iYmax=2000000000;", 40}),
    [](const auto& i) { return std::string(i.param.sNombre); });

// Dense planes put dots on every edge: each dot, rings and all, lies
// inside the plane's frame (not over it and the axes), and the
// environments' labels come after every dot of the plane, so none covers
// them.
TEST(MapaDePuntos, LosDelBordeDentroYRotulosEncima) {
  for (const char* sPlano :
       {"iXmin=0;iXmax=100;iYmin=0;iYmax=100;", "iXmin=0;iXmax=600;iYmin=0;iYmax=30;"}) {
    SCOPED_TRACE(sPlano);
    Construido c;
    Construir(c, Ajustes(sPlano, 4000, 400), 7);
    const std::string sSvg = viz::Mapa(c.m(), c.oDestinos, {"w.ini", 1, 1}, 2);
    const std::size_t iMarco = sSvg.find("fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>");
    ASSERT_NE(iMarco, std::string::npos);
    const std::string sMarco = sSvg.substr(sSvg.rfind("<rect ", iMarco), 200);
    const double x0 = std::stod(prueba::Atributo(sMarco, "x"));
    const double y0 = std::stod(prueba::Atributo(sMarco, "y"));
    const double x1 = x0 + std::stod(prueba::Atributo(sMarco, "width"));
    const double y1 = y0 + std::stod(prueba::Atributo(sMarco, "height"));
    std::size_t iUltimo = 0, iEnElBorde = 0;
    for (std::size_t i = sSvg.find("<circle "); i != std::string::npos;
         i = sSvg.find("<circle ", i + 1)) {
      const std::string e = sSvg.substr(i, sSvg.find('>', i) - i);
      const double x = std::stod(prueba::Atributo(e, "cx"));
      const double y = std::stod(prueba::Atributo(e, "cy"));
      const double r = std::stod(prueba::Atributo(e, "r"));
      if (x < x0 - 10 || x > x1 + 10 || y < y0 - 10 || y > y1 + 10) continue;  // the legend's
      iUltimo = i;
      if (std::min({x - x0, x1 - x, y - y0, y1 - y}) < 14) ++iEnElBorde;
      EXPECT_TRUE(x - r >= x0 && x + r <= x1 && y - r >= y0 && y + r <= y1)
          << "a dot of radius " << r << " at " << x << "," << y << " over the frame " << x0 << ","
          << y0 << " to " << x1 << "," << y1;
    }
    EXPECT_GT(iEnElBorde, 10u) << "the plane has dots along its edges";
    const std::size_t iRotulo = sSvg.find(">E0</text>");
    ASSERT_NE(iRotulo, std::string::npos);
    EXPECT_GT(iRotulo, iUltimo);
  }
}

// Past kMaxPuntos materials the plane is cells: with nobody alive every
// cell that holds materials is a grey (of its strength), and the picture
// stays far smaller than one dot a material would make it.
TEST(MapaDeCeldas, GrisesDondeTodoEstaLibre) {
  SALTAR_SIN("rsvg-convert");
  Construido c;
  Construir(c, Ajustes("iXmin=0;iXmax=400;iYmin=0;iYmax=300;", 300000, 0), 9);
  const viz::Encuadre e(c.m());
  const std::string s = viz::Mapa(c.m(), c.oDestinos, {"w.ini", 1, 1}, 2);
  EXPECT_LT(s.size(), std::size_t{2} << 20);
  const std::optional<Imagen> o = prueba::Renderizar(s);
  ASSERT_TRUE(o);
  for (double py = e.fArriba + 5; py < e.fArriba + e.fAlto - 5; py += 37) {
    for (double px = e.fIzquierda + 5; px < e.fIzquierda + e.fAncho - 5; px += 37) {
      const Color k = o->En(px, py);
      EXPECT_LT(k.r, 250) << px << "," << py;
      EXPECT_LE(std::max({k.r, k.g, k.b}) - std::min({k.r, k.g, k.b}), 2) << px << "," << py;
    }
  }
}

// Each cell's colour is the share of its held materials whose organism
// dies within 3 cycles, on the viridis scale: counted here material by
// material and read back from the rendered cells (away from the outlines
// and labels of environments drawn over them).
TEST(MapaDeCeldas, ElColorEsLaParteQueMuerePronto) {
  SALTAR_SIN("rsvg-convert");
  Construido c;
  Construir(c, Ajustes("iXmin=0;iXmax=400;iYmin=0;iYmax=300;", 8000, 3000), 1);
  const Mundo& m = c.m();
  ASSERT_GT(m.iNumMateriales, viz::kMaxPuntos);
  const viz::Encuadre e(m);
  const viz::Rejilla g(m, e);
  ASSERT_GE(g.fLado, 4);
  const std::vector<int> oSuertes = SuertePorMaterial(c);
  std::vector<int> iPronto(g.nx * g.ny, 0), iRetenidos(g.nx * g.ny, 0), iTodos(g.nx * g.ny, 0);
  for (std::uint32_t i = 0; i < m.iNumMateriales; ++i) {
    const std::size_t k = g.Celda(e, m.pMateriales[i].iX, m.pMateriales[i].iY);
    ++iTodos[k];
    if (oSuertes[i] < 0) continue;
    ++iRetenidos[k];
    iPronto[k] += oSuertes[i] == static_cast<int>(viz::Suerte::kPronto);
  }
  const std::optional<Imagen> o = prueba::Renderizar(viz::Mapa(m, c.oDestinos, {"w.ini", 1, 1}, 2));
  ASSERT_TRUE(o);
  const auto CercaDeUnBorde = [&](double px, double py) {
    for (std::uint32_t i = 0; i < m.iNumAmbientes; ++i) {
      const Ambiente& a = m.pAmbientes[i];
      for (const double x : {e.Izquierda(a.iX1), e.Izquierda(a.iX2) + e.fEscalaX}) {
        if (std::abs(px - x) < 3) return true;
      }
      for (const double y : {e.Tope(a.iY2), e.Tope(a.iY1) + e.fEscalaY}) {
        if (std::abs(py - y) < 3) return true;
      }
      // Its label, at its top left corner.
      if (px > e.Izquierda(a.iX1) && px < e.Izquierda(a.iX1) + 36 && py > e.Tope(a.iY2) &&
          py < e.Tope(a.iY2) + 18) {
        return true;
      }
    }
    return false;
  };
  int iVistas = 0, iMezcladas = 0;
  for (std::size_t cy = 0; cy + 1 < g.ny; ++cy) {
    for (std::size_t cx = 0; cx + 1 < g.nx; ++cx) {
      const std::size_t k = cy * g.nx + cx;
      const double px = e.fIzquierda + (static_cast<double>(cx) + 0.5) * g.fLado;
      const double py = e.fArriba + (static_cast<double>(cy) + 0.5) * g.fLado;
      if (iTodos[k] == 0 || CercaDeUnBorde(px, py)) continue;
      const double fParte =
          iRetenidos[k] == 0 ? -1 : static_cast<double>(iPronto[k]) / iRetenidos[k];
      const viz::Rgb v = viz::Viridis(fParte);
      const Color oEsperado = fParte < 0 ? Color{187, 187, 187} : Color{v.r, v.g, v.b};
      EXPECT_COLOR(*o, px, py, oEsperado, kTolerancia)
          << "cell " << cx << "," << cy << ": " << iPronto[k] << " of " << iRetenidos[k];
      ++iVistas;
      iMezcladas += fParte > 0.2 && fParte < 0.8;
    }
  }
  EXPECT_GT(iVistas, 100);
  EXPECT_GT(iMezcladas, 10) << "the fixture should mix fates within cells";
}

// The living per line from the fates, on the lines sampled, against
// counting every life on every line.
TEST(Conteo, IgualQueContarCadaVida) {
  std::mt19937_64 oAzar(7);
  for (const std::uint64_t iUltima :
       {1ULL, 7ULL, 1199ULL, 1200ULL, 1201ULL, 5000ULL, 1000000000000ULL}) {
    SCOPED_TRACE(iUltima);
    const std::vector<std::uint64_t> piLineas = viz::LineasMuestreadas(iUltima);
    ASSERT_LE(piLineas.size(), viz::kMuestras + 1);
    EXPECT_EQ(piLineas.front(), 0U);
    EXPECT_EQ(piLineas.back(), iUltima);
    std::vector<std::uint64_t> piVidas;
    for (int i = 0; i < 300; ++i) piVidas.push_back(oAzar() % (iUltima + 2));
    for (const std::uint64_t k : piLineas) piVidas.push_back(k);  // each sample's edge
    piVidas.push_back(kNunca);
    viz::Conteo oConteo(piLineas);
    for (const std::uint64_t v : piVidas) oConteo.Sumar(v);
    const std::vector<double> pfVivos = oConteo.Vivos();
    for (std::size_t i = 0; i < piLineas.size(); ++i) {
      double n = 0;
      for (const std::uint64_t v : piVidas) n += v >= piLineas[i];
      ASSERT_EQ(pfVivos[i], n) << "line " << piLineas[i];
    }
  }
}

const char* kMundoDeGrafico =
    "iXmin=0;iXmax=100;iYmin=0;iYmax=100;iTotalAmb=10;iTotalTip=5;iTotalMat=300;iTotalEsp=4;"
    "iTotalOrg=40;iLongExprAmb=20;iProbN=40;iProbX=25;iProbY=25;iProbP=10;iLongExprTip=14;"
    "iTipProbN=50;iTipProbX=40;iTipProbP=10;iTipMatEsp=3;iMaxMatTip=1;iTolVivoMin=-10;"
    "iTolVivoMax=10;";

// Every line's total is what the run loop lists, and the plot draws it at
// its height: black along the middle of each flat step, not just above it;
// the most populous species in its colour in the panel below.
TEST(Grafico, LaCurvaEstaALaAlturaDeLosVivos) {
  SALTAR_SIN("rsvg-convert");
  Construido c;
  Construir(c, kMundoDeGrafico, 7);
  const viz::Curvas oCurvas = viz::ContarVivos(c.m(), c.oDestinos, std::nullopt);
  ASSERT_EQ(oCurvas.piLineas[1], 1U);  // every line drawn
  std::vector<double> pfListados;
  Salida oNada{Salida::Descarte{}};
  Ejecutar(c.oDestinos, oNada, {}, [&](const Linea& l) {
    pfListados.push_back(static_cast<double>(l.piVivos.size()));
    return true;
  });
  ASSERT_LE(pfListados.size(), oCurvas.pfTotal.size());
  for (std::size_t k = 0; k < oCurvas.pfTotal.size(); ++k) {
    EXPECT_EQ(oCurvas.pfTotal[k], k < pfListados.size() ? pfListados[k] : 0.0) << "line " << k;
  }
  ASSERT_FALSE(oCurvas.piEspecies.empty());

  const std::optional<Imagen> o = prueba::Renderizar(viz::Grafico(oCurvas, {"w.ini", 7, 1}));
  ASSERT_TRUE(o);
  const viz::Lamina l = viz::LaminaDe(oCurvas);
  int iVistos = 0;
  for (std::size_t k = 0; k + 1 < oCurvas.pfTotal.size(); ++k) {
    if (oCurvas.pfTotal[k] != oCurvas.pfTotal[k + 1] || oCurvas.pfTotal[k] == 0) continue;
    const double px = l.x(static_cast<double>(k) + 0.5), py = l.y(oCurvas.pfTotal[k]);
    EXPECT_COLOR(*o, px, py, (Color{0, 0, 0}), 60) << "line " << k;
    EXPECT_GT(Distancia(o->En(px, py - 6), {0, 0, 0}), 100) << "above line " << k;
    ++iVistos;
  }
  EXPECT_GT(iVistos, 0);
  // The most populous species, where no other curve lies on it.
  const std::vector<double>& pfPrimera = oCurvas.pfPorEspecie[0];
  const double py = l.yEspecies(pfPrimera[0]);
  bool bSola = pfPrimera[0] == pfPrimera[1];
  for (std::size_t i = 1; i < oCurvas.piEspecies.size(); ++i) {
    bSola = bSola && std::abs(l.yEspecies(oCurvas.pfPorEspecie[i][0]) - py) > 4;
  }
  ASSERT_TRUE(bSola) << "the fixture's first species shares its height at start";
  EXPECT_COLOR(*o, l.x(0.5), py, DeHex(viz::ColorDeSerie(0)), 40);
}

// A sweep of five worlds ending after 0, 2, 5 and 5 cycles and one never:
// the survival curve is at 4/5 after 1 cycle, 3/5 after 3, 1/5 (those that
// never end) from 5 on; the distribution has no bar at 3 and one of 2 at 5.
TEST(GraficoDeBarrido, CurvaYBarrasALaAlturaDeLasCuentas) {
  SALTAR_SIN("rsvg-convert");
  const std::vector<std::uint64_t> piFinales = {0, 2, 5, 5, kNunca};
  const viz::Supervivencia s = viz::Sobrevivir(piFinales);
  EXPECT_EQ(s.iEternos, 1U);
  const std::optional<Imagen> o = prueba::Renderizar(viz::GraficoDeBarrido(s, {"w.ini", 1, 5}));
  ASSERT_TRUE(o);
  const viz::LaminaDeBarrido l = viz::LaminaDe(s);
  const Color kCurva = DeHex(viz::kAzul), kBarra = DeHex(viz::kVerdeAzulado);
  for (const auto& [k, f] : {std::pair{1.0, 0.8}, {3.0, 0.6}, {6.0, 0.2}, {8.0, 0.2}}) {
    EXPECT_COLOR(*o, l.x(k + 0.5), l.yVivos(f), kCurva, 40) << "after " << k;
    EXPECT_GT(Distancia(o->En(l.x(k + 0.5), l.yVivos(f) - 6), kCurva), 100) << "after " << k;
  }
  EXPECT_COLOR(*o, l.x(5), l.yBarras(1.5), kBarra, kTolerancia);
  EXPECT_COLOR(*o, l.x(5), l.yBarras(2) - 4, kBlanco, kTolerancia);
  EXPECT_COLOR(*o, l.x(3), l.yBarras(0.5), kBlanco, kTolerancia);
  EXPECT_COLOR(*o, l.x(2), l.yBarras(0.5), kBarra, kTolerancia);
}

// A bar stands centred on the values it counts: the last bar of worlds that
// end after 11 cycles stops at 11.5 (it reached 12, reading as a world that
// lasts 12), and a bar of five values 100 to 104 spans 99.5 to 104.5.
TEST(GraficoDeBarrido, CadaBarraSobreSusValores) {
  SALTAR_SIN("rsvg-convert");
  const struct {
    std::vector<std::uint64_t> piFinales;
    double fDesde, fHasta;  // where the last bar must reach, and no further
  } kCasos[] = {{{4, 11, 11}, 10.5, 11.5}, {{3, 40, 100, 101}, 99.5, 104.5}};
  for (const auto& k : kCasos) {
    SCOPED_TRACE(k.fHasta);
    const viz::Supervivencia s = viz::Sobrevivir(k.piFinales);
    const std::optional<Imagen> o =
        prueba::Renderizar(viz::GraficoDeBarrido(s, {"w.ini", 1, k.piFinales.size()}));
    ASSERT_TRUE(o);
    const viz::LaminaDeBarrido l = viz::LaminaDe(s);
    const double y = l.yBarras(0.5);
    const double fUnValor = l.x(1) - l.x(0);
    EXPECT_COLOR(*o, l.x(k.fDesde) + 1.5, y, DeHex(viz::kVerdeAzulado), kTolerancia);
    EXPECT_COLOR(*o, l.x(k.fHasta) - 1.5, y, DeHex(viz::kVerdeAzulado), kTolerancia);
    EXPECT_COLOR(*o, l.x(k.fHasta) + std::max(1.5, fUnValor * 0.3), y, kBlanco, kTolerancia);
    EXPECT_COLOR(*o, l.x(k.fDesde) - std::max(1.5, fUnValor * 0.3), y, kBlanco, kTolerancia);
  }
}

// The lines shown run to where the run ends or turns steady and a tenth
// more, at least 5 lines, unless -n caps them first; -n 0 shows line 0 alone.
TEST(Grafico, LineasMostradas) {
  struct Caso {
    std::uint64_t iNatural;
    std::optional<std::uint64_t> oTope;
    std::uint64_t iUltima;
  };
  for (const Caso& k :
       {Caso{0, std::nullopt, 5}, Caso{2, std::nullopt, 7}, Caso{49, std::nullopt, 54},
        Caso{100, std::nullopt, 110}, Caso{1234, std::nullopt, 1357}, Caso{2, 3, 3},
        Caso{100, 0, 0}, Caso{kNunca - 3, std::nullopt, kNunca - 1}}) {
    SCOPED_TRACE(k.iNatural);
    EXPECT_EQ(viz::UltimaLineaMostrada(k.iNatural, k.oTope), k.iUltima);
  }
}

// Pixels along a row, from x0 to x1, near each of these colours.
std::vector<int> ColoresALoLargo(const Imagen& o, double x0, double x1, double y,
                                 const std::vector<Color>& oColores) {
  std::vector<int> r(oColores.size(), 0);
  for (double x = x0; x < x1; x += 1) {
    for (std::size_t i = 0; i < oColores.size(); ++i)
      r[i] += Distancia(o.En(x, y), oColores[i]) <= 30;
  }
  return r;
}

// With -n 0 only line 0 exists: its count held across the axis, no drop to
// a line 1, no tick past 0.
TEST(Grafico, MenosNCeroNoDibujaLaLineaUno) {
  SALTAR_SIN("rsvg-convert");
  Construido c;
  Construir(c, kMundoDeGrafico, 7);
  const viz::Curvas oCurvas = viz::ContarVivos(c.m(), c.oDestinos, 0);
  ASSERT_EQ(oCurvas.piLineas, std::vector<std::uint64_t>{0});
  const std::string sSvg = viz::Grafico(oCurvas, {"w.ini", 7, 1});
  EXPECT_EQ(sSvg.find(">1</text>"), std::string::npos) << "a tick past line 0";
  const std::optional<Imagen> o = prueba::Renderizar(sSvg);
  ASSERT_TRUE(o);
  const viz::Lamina l = viz::LaminaDe(oCurvas);
  const double py = l.y(oCurvas.pfTotal[0]);
  const double fMitad = (l.x.fPx0 + l.x.fPx1) / 2;
  EXPECT_GT(ColoresALoLargo(*o, fMitad, l.x.fPx1 - 2, py, {{0, 0, 0}})[0],
            (l.x.fPx1 - fMitad) * 0.9);
  // Nothing drawn down the right half of the panel: no step to another line.
  for (double y = py + 4; y < l.y.fPx0 - 2; y += 2) {
    EXPECT_EQ(ColoresALoLargo(*o, fMitad, l.x.fPx1 - 2, y, {kBlanco})[0],
              static_cast<int>(l.x.fPx1 - 2 - fMitad + 0.999))
        << "at height " << y;
  }
}

// Two species with the same counts on every line: both colours show along
// the shared curve, and the legend says they coincide.
TEST(Grafico, CurvasQueCoincidenSeVenAmbas) {
  SALTAR_SIN("rsvg-convert");
  viz::Curvas c;
  for (std::uint64_t k = 0; k <= 20; ++k) c.piLineas.push_back(k);
  const std::vector<double> pfEspecie(21, 3.0);
  c.pfTotal.assign(21, 9.0);
  c.piEspecies = {4, 2, 6};
  c.pfPorEspecie = {pfEspecie, std::vector<double>(21, 2.0), pfEspecie};
  c.oEstable = 0;
  c.iInmortales = 9;
  const std::string sSvg = viz::Grafico(c, {"w.ini", 1, 1});
  EXPECT_NE(sSvg.find("species 6 (3 at start; = species 4)"), std::string::npos);
  const std::optional<Imagen> o = prueba::Renderizar(sSvg);
  ASSERT_TRUE(o);
  const viz::Lamina l = viz::LaminaDe(c);
  const std::vector<int> n =
      ColoresALoLargo(*o, l.x(1), l.x(19), l.yEspecies(3),
                      {DeHex(viz::ColorDeSerie(0)), DeHex(viz::ColorDeSerie(2))});
  const double fLargo = l.x(19) - l.x(1);
  EXPECT_GT(n[0], fLargo * 0.2) << "the species beneath is hidden";
  EXPECT_GT(n[1], fLargo * 0.2) << "the species above is hidden";
}

// Nothing of a plot reaches the canvas's edges, however long the settings
// file's name or a legend's entry.
TEST(Grafico, TodoDentroDelLienzo) {
  SALTAR_SIN("rsvg-convert");
  viz::Curvas c;
  c.piLineas = {0, 1, 2};
  c.pfTotal = {3, 2, 2};
  c.piEspecies = {1234567, 7654321};
  c.pfPorEspecie = {{1234, 2, 2}, {1234, 2, 2}};
  c.oEstable = 1;
  c.iInmortales = 2;
  const std::string sNombre = "/a/very/long/path/that/goes/on/and/on/to/the/settings/file/w.ini";
  const std::vector<std::uint64_t> piFinales = {3, 4};
  for (const std::string& sSvg :
       {viz::Grafico(c, {sNombre, 4294967295, 1}),
        viz::GraficoDeBarrido(viz::Sobrevivir(piFinales), {sNombre, 4294967294, 2})}) {
    const std::optional<Imagen> o = prueba::Renderizar(sSvg);
    ASSERT_TRUE(o);
    for (int y = 0; y < o->iAlto; ++y) {
      for (const int x : {0, 1, o->iAncho - 2, o->iAncho - 1}) {
        ASSERT_LE(Distancia(o->En(x, y), kBlanco), 3) << x << "," << y;
      }
    }
  }
}

// The never-end line stays in sight where the survival curve runs along it
// (every world never ends) and where it lies on the axis (none does).
TEST(GraficoDeBarrido, LaLineaDeLosEternosSeVeSiempre) {
  SALTAR_SIN("rsvg-convert");
  for (const auto& [piFinales, fAltura] :
       {std::pair{std::vector<std::uint64_t>{kNunca, kNunca}, 1.0},
        std::pair{std::vector<std::uint64_t>{0, 3, 4}, 0.0}}) {
    SCOPED_TRACE(fAltura);
    const viz::Supervivencia s = viz::Sobrevivir(piFinales);
    const std::optional<Imagen> o =
        prueba::Renderizar(viz::GraficoDeBarrido(s, {"w.ini", 1, piFinales.size()}));
    ASSERT_TRUE(o);
    const viz::LaminaDeBarrido l = viz::LaminaDe(s);
    const double fDesde = l.x.fPx0 + (l.x.fPx1 - l.x.fPx0) * 0.7;
    // Just above or below the curve and the axis.
    int iVistos = 0;
    for (const double dy : {-2.5, 2.5}) {
      iVistos += ColoresALoLargo(*o, fDesde, l.x.fPx1 - 2, l.yVivos(fAltura) + dy,
                                 {DeHex(viz::kBermellon)})[0];
    }
    EXPECT_GT(iVistos, (l.x.fPx1 - fDesde) * 0.3);
  }
}

// A shard that holds no seed plots no curve and says why, not "seeds 2 to 1".
TEST(GraficoDeBarrido, SinMundos) {
  SALTAR_SIN("rsvg-convert");
  const viz::Supervivencia s = viz::Sobrevivir({});
  const std::string sSvg = viz::GraficoDeBarrido(s, {"w.ini", 2, 0});
  EXPECT_NE(sSvg.find("no worlds: this share of the sweep holds none of its seeds"),
            std::string::npos);
  EXPECT_EQ(sSvg.find("seeds 2"), std::string::npos);
  EXPECT_EQ(sSvg.find("0 worlds"), std::string::npos);
  const std::optional<Imagen> o = prueba::Renderizar(sSvg);
  ASSERT_TRUE(o);
  const viz::LaminaDeBarrido l = viz::LaminaDe(s);
  for (double y = l.yVivos.fPx1; y <= l.yVivos.fPx0; y += 1) {
    EXPECT_EQ(
        ColoresALoLargo(*o, l.x.fPx0 + 2, l.x.fPx1, y, {DeHex(viz::kAzul), DeHex(viz::kBermellon)}),
        (std::vector<int>{0, 0}))
        << "at height " << y;
  }
}

// The map's counts are split over threads in blocks: a world of several
// blocks gives the same text on one thread as on many.
TEST(MapaDeCeldas, IgualConCualquierNumeroDeHilos) {
  Construido c;
  Construir(c, Ajustes("iXmin=0;iXmax=400;iYmin=0;iYmax=300;", 150000, 20000), 1);
  const std::string sUnHilo = viz::Mapa(c.m(), c.oDestinos, {"w.ini", 1, 1}, 1);
  for (const std::uint32_t iHilos : {2U, 3U, 8U}) {
    EXPECT_TRUE(viz::Mapa(c.m(), c.oDestinos, {"w.ini", 1, 1}, iHilos) == sUnHilo) << iHilos;
  }
}

// Whatever the settings file is called, every picture is well-formed XML.
TEST(Svg, XmlBienFormadoConCualquierNombre) {
  SALTAR_SIN("xmllint");
  Construido c;
  Construir(c, kMundoDeGrafico, 7);
  const viz::Rotulo oRotulo{"a&b<c>\"d\xF3\x01.ini", 7, 3};
  const std::vector<std::uint64_t> piFinales = {3, kNunca, 9};
  const prueba::DirectorioTemporal oDir;
  for (const std::string& s : {viz::Mapa(c.m(), c.oDestinos, oRotulo, 2),
                               viz::Grafico(viz::ContarVivos(c.m(), c.oDestinos, 4), oRotulo),
                               viz::GraficoDeBarrido(viz::Sobrevivir(piFinales), oRotulo)}) {
    EXPECT_EQ(std::system(("xmllint --noout '" + oDir.Escribir("p.svg", s) + "'").c_str()), 0)
        << s.substr(0, 400);
  }
}

}  // namespace
}  // namespace quimeral
