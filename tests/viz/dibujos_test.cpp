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

namespace quimeral {
namespace {

using prueba::Color;
using prueba::Imagen;
using prueba::MundoPrueba;

constexpr int kTolerancia = 6;

Color DeHex(const char* s) {
  const auto n = std::strtoul(s + 1, nullptr, 16);
  return {static_cast<int>(n >> 16), static_cast<int>((n >> 8) & 0xFF), static_cast<int>(n & 0xFF)};
}
int Distancia(Color a, Color b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}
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

#define SALTAR_SIN(herramienta)                                                               \
  if (!prueba::HayHerramienta(herramienta)) {                                                 \
    GTEST_SKIP() << herramienta << " is not installed (Debian: librsvg2-bin, libxml2-utils)"; \
  }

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
  ASSERT_TRUE(c.oDestinos.Construir(c.m(), 2));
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

const char* ColorDeSuerte(int s) {
  return s == 1 ? viz::kBermellon : s == 2 ? viz::kPurpura : viz::kAzul;
}

struct MundoDeMapa {
  const char* sNombre;
  std::string sAjustes;
  std::uint32_t iSemilla;
  bool bDeformado;
};

void PrintTo(const MundoDeMapa& m, std::ostream* o) { *o << m.sNombre; }

class Mapa : public testing::TestWithParam<MundoDeMapa> {};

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
  const std::optional<Imagen> o = prueba::Renderizar(viz::Mapa(m, c.oDestinos, {"w.ini", 1, 1}));
  ASSERT_TRUE(o);
  const Imagen& img = *o;

  // Points whose neighbourhood (edges, dots and the environments' id labels
  // at their top left corners kept away) is inside exactly one environment,
  // and inside none.
  constexpr double kLejos = 3;
  const auto CercaDeUnRotulo = [&](double px, double py) {
    for (std::uint32_t i = 0; i < m.iNumAmbientes; ++i) {
      const Ambiente& a = m.pAmbientes[i];
      for (const double x : {e.Izquierda(a.iX1), e.fIzquierda}) {
        for (const double y : {e.Tope(a.iY2), e.fArriba}) {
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
        bIgual = DistanciaAlPunto(e, m.pMateriales[i], px, py) > e.fRadio + 4;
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
    // Somewhere across the ring's stroke, its colour.
    int iMejor = 255;
    for (double dx = e.fRadio + 0.5; dx <= e.fRadio + 3.5; dx += 1) {
      iMejor = std::min(iMejor, Distancia(img.En(cx + dx, cy), DeHex(ColorDeSuerte(oSuertes[i]))));
    }
    EXPECT_LE(iMejor, 60) << "ring of material " << i;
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

// Past kMaxPuntos materials the plane is cells: with nobody alive every
// cell that holds materials is a grey (of its strength), and the picture
// stays far smaller than one dot a material would make it.
TEST(MapaDeCeldas, GrisesDondeTodoEstaLibre) {
  SALTAR_SIN("rsvg-convert");
  Construido c;
  Construir(c, Ajustes("iXmin=0;iXmax=400;iYmin=0;iYmax=300;", 300000, 0), 9);
  const viz::Encuadre e(c.m());
  const std::string s = viz::Mapa(c.m(), c.oDestinos, {"w.ini", 1, 1});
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
  EXPECT_COLOR(*o, l.x(5.5), l.yBarras(1.5), kBarra, kTolerancia);
  EXPECT_COLOR(*o, l.x(5.5), l.yBarras(2) - 4, kBlanco, kTolerancia);
  EXPECT_COLOR(*o, l.x(3.5), l.yBarras(0.5), kBlanco, kTolerancia);
  EXPECT_COLOR(*o, l.x(2.5), l.yBarras(0.5), kBarra, kTolerancia);
}

// Whatever the settings file is called, every picture is well-formed XML.
TEST(Svg, XmlBienFormadoConCualquierNombre) {
  SALTAR_SIN("xmllint");
  Construido c;
  Construir(c, kMundoDeGrafico, 7);
  const viz::Rotulo oRotulo{"a&b<c>\"d\xF3\x01.ini", 7, 3};
  const std::vector<std::uint64_t> piFinales = {3, kNunca, 9};
  const prueba::DirectorioTemporal oDir;
  for (const std::string& s : {viz::Mapa(c.m(), c.oDestinos, oRotulo),
                               viz::Grafico(viz::ContarVivos(c.m(), c.oDestinos, 4), oRotulo),
                               viz::GraficoDeBarrido(viz::Sobrevivir(piFinales), oRotulo)}) {
    EXPECT_EQ(std::system(("xmllint --noout '" + oDir.Escribir("p.svg", s) + "'").c_str()), 0)
        << s.substr(0, 400);
  }
}

}  // namespace
}  // namespace quimeral
