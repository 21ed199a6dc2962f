// World setup: the order of every draw, species, organism assembly and the
// environments' rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/enteros.h"
#include "random/azar.h"
#include "settings/validacion.h"
#include "sim/mundo.h"
#include "tests/mundo_prueba.h"

namespace quimeral {
namespace {

using prueba::MundoPrueba;
using prueba::Secuencia;

constexpr std::int32_t kMinimo = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaximo = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kTope = std::numeric_limits<std::uint32_t>::max();

// ---------------------------------------------------------------------------
// The order of the draws. With no parenthesis share a formula is operand,
// operator, operand, ... and each of its symbols comes from known draws, so
// the whole world can be replayed from the generator's rule alone.

std::string FormulaSinParentesis(Secuencia& s, std::uint32_t N, std::uint32_t X, std::uint32_t Y,
                                 std::uint32_t L) {
  // The alphabet holds one character per percentage point, so a draw modulo 100 picks each symbol
  // in its share. Digits cycle from 1 to 9, leaving out 0: a share of 10 gives 1 to 9 and then 1
  // again.
  std::string sAlfabeto(X, 'x');
  sAlfabeto.append(Y, 'y');
  for (std::uint32_t i = 0; i < N; ++i) sAlfabeto += static_cast<char>('1' + i % 9);
  EXPECT_EQ(sAlfabeto.size(), 100U);
  std::string f;
  // Each pass adds an operand and an operator with three draws, and the length is tested only
  // afterwards, so even L = 0 gets one pass. For L = 3 the size goes 2, 4, and the last operand
  // makes it 5 after seven draws.
  do {
    f += sAlfabeto[s.Siguiente() % 100];
    s.Siguiente();  // the closing test: no ")" in the alphabet
    f += "+-*/"[s.Siguiente() % 4];
  } while (f.size() <= L);
  f += sAlfabeto[s.Siguiente() % 100];
  return f;
}

// Redraws met during the replays. The caller adds them up over its worlds to prove that the
// rejection loops really ran.
struct Repeticiones {
  int iRectangulos = 0;
  int iBandas = 0;
  int iTiposRepetidos = 0;
};

// Builds a world from the seed, then replays its draws on a separate sequence in the order of the
// stages: environments, types, materials, species, organisms. One draw too many or too few in any
// stage shifts the values compared after it, so a first mismatch points at the stage to look at.
void RepetirYComparar(const Configuracion& c, std::uint32_t iSemilla, Repeticiones& oVistas) {
  MundoPrueba p(iSemilla);
  Mundo& m = p.oMundo;
  m.oConfig = c;
  ASSERT_TRUE(prueba::Bien(p.Construir()));
  ASSERT_EQ(m.tReloj, iSemilla);

  Secuencia s{iSemilla};
  // Draws both edges of a side and, unless the first is strictly lower, discards both; they are
  // not swapped. The arithmetic and the comparison are unsigned: with bounds -10 and 10 the span
  // is 20, and remainders 3 and 15 give 2^32 - 7 and 5, which is a redraw although -7 is below 5.
  const auto Lado = [&](std::uint32_t iMin, std::uint32_t iMax, std::uint32_t& a,
                        std::uint32_t& b) {
    for (;;) {
      a = iMin + s.Siguiente() % (iMax - iMin);
      b = iMin + s.Siguiente() % (iMax - iMin);
      if (a < b) return;
      ++oVistas.iRectangulos;
    }
  };
  for (std::uint32_t i = 0; i < SinSigno(c.iTotalAmb); ++i) {
    std::uint32_t x1, x2, y1, y2;
    // The x side is settled, redraws included, before the first draw for y; the formula's draws
    // come last.
    Lado(SinSigno(c.iXmin), SinSigno(c.iXmax), x1, x2);
    Lado(SinSigno(c.iYmin), SinSigno(c.iYmax), y1, y2);
    const std::string f = FormulaSinParentesis(s, SinSigno(c.iProbN), SinSigno(c.iProbX),
                                               SinSigno(c.iProbY), SinSigno(c.iLongExprAmb));
    const Ambiente& a = m.pAmbientes[i];
    EXPECT_EQ(a.iId, static_cast<std::int32_t>(i));
    EXPECT_EQ(a.iX1, x1) << "ambiente " << i;
    EXPECT_EQ(a.iX2, x2) << "ambiente " << i;
    EXPECT_EQ(a.iY1, y1) << "ambiente " << i;
    EXPECT_EQ(a.iY2, y2) << "ambiente " << i;
    EXPECT_EQ(std::string(a.sExpr), f) << "ambiente " << i;
  }
  for (std::uint32_t i = 0; i < SinSigno(c.iTotalTip); ++i) {
    const std::string f = FormulaSinParentesis(s, SinSigno(c.iTipProbN), SinSigno(c.iTipProbX), 0,
                                               SinSigno(c.iLongExprTip));
    EXPECT_EQ(std::string(m.pTipos[i].sExpr), f) << "tipo " << i;
  }
  for (std::uint32_t i = 0; i < SinSigno(c.iTotalMat); ++i) {
    // One draw per statement keeps the order type, x, y fixed; C++ would not fix it among the
    // arguments of a single call.
    const std::uint32_t t = s.Siguiente() % SinSigno(c.iTotalTip);
    const std::uint32_t x =
        SinSigno(c.iXmin) + s.Siguiente() % (SinSigno(c.iXmax) - SinSigno(c.iXmin));
    const std::uint32_t y =
        SinSigno(c.iYmin) + s.Siguiente() % (SinSigno(c.iYmax) - SinSigno(c.iYmin));
    EXPECT_EQ(m.pMateriales[i].iTipo, t) << "material " << i;
    EXPECT_EQ(m.pMateriales[i].iX, x) << "material " << i;
    EXPECT_EQ(m.pMateriales[i].iY, y) << "material " << i;
  }
  // Tolerance differences and remainders wrap at 32 bits and are signed.
  const auto Envolver = [](std::int64_t v) {
    // Keeps the low 32 bits and reads them as signed. The widest band, kMaximo - kMinimo = 2^32 -
    // 1, becomes a D of -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v & 0xFFFFFFFF));
  };
  const std::int32_t D = Envolver(std::int64_t{c.iTolVivoMax} - c.iTolVivoMin);
  std::vector<std::int32_t> oMitades;
  for (std::uint32_t j = 0; j < SinSigno(c.iTotalEsp); ++j) {
    std::int32_t iMin, iMax;
    for (;;) {
      // The draw is made signed so that the remainder is signed too. With D = -1 each remainder is
      // 0 and the band stays kMinimo to kMaximo; an unsigned remainder would have left the draw
      // itself.
      iMin = Envolver(std::int64_t{c.iTolVivoMin} + static_cast<std::int32_t>(s.Siguiente()) % D);
      iMax = Envolver(std::int64_t{c.iTolVivoMax} - static_cast<std::int32_t>(s.Siguiente()) % D);
      // A band of a single value is accepted, unlike a rectangle with equal edges. With limits 0
      // and 10, remainders 8 and 5 give 8 and 5, so both ends are drawn again.
      if (iMin <= iMax) break;
      ++oVistas.iBandas;
    }
    const Especie& e = m.pEspecies[j];
    EXPECT_EQ(e.iTolMin, iMin) << "especie " << j;
    EXPECT_EQ(e.iTolMax, iMax) << "especie " << j;
    // Added in 64 bits, as the sum of two ends may not fit in 32, and shifted so that halves round
    // down. Kept by species for the organisms' check below.
    oMitades.push_back(static_cast<std::int32_t>((std::int64_t{iMin} + iMax) >> 1));
    std::vector<std::int32_t> oTipos;
    for (std::uint32_t k = 0; k < SinSigno(c.iTipMatEsp); ++k) {
      std::int32_t t = static_cast<std::int32_t>(s.Siguiente() % SinSigno(c.iTotalTip));
      // A type already in the recipe is drawn again before its amount is drawn, so a repeat costs
      // one draw and not two. The loop can end only while the recipe has no more entries than
      // there are types.
      while (std::find(oTipos.begin(), oTipos.end(), t) != oTipos.end()) {
        ++oVistas.iTiposRepetidos;
        t = static_cast<std::int32_t>(s.Siguiente() % SinSigno(c.iTotalTip));
      }
      oTipos.push_back(t);
      const auto q = static_cast<std::int32_t>(1 + s.Siguiente() % SinSigno(c.iMaxMatTip));
      // Fatal because the next lines index by k; a recipe of another size would be read out of
      // range.
      ASSERT_EQ(e.piTipos.size(), SinSigno(c.iTipMatEsp));
      EXPECT_EQ(e.piTipos[k], t) << "especie " << j << " entrada " << k;
      EXPECT_EQ(e.piCantidades[k], q) << "especie " << j << " entrada " << k;
    }
  }
  // An organism takes one draw, its species; assembling it takes none. Species and stability are
  // compared without looking at bVive, since an organism that could not be assembled carries them
  // too.
  for (std::uint32_t j = 0; j < SinSigno(c.iTotalOrg); ++j) {
    const std::uint32_t e = s.Siguiente() % SinSigno(c.iTotalEsp);
    EXPECT_EQ(m.pOrganismos[j].iEspecie, static_cast<std::int32_t>(e)) << "organismo " << j;
    EXPECT_EQ(m.pOrganismos[j].iEstabilidad, oMitades[e]) << "organismo " << j;
  }
  // Nothing drew more than the stages account for.
  EXPECT_EQ(Azar(), s.Siguiente());
}

// Settings that break rules build nothing and print nothing: setup gives
// every broken rule as a reason of its own, as validation states them.
TEST(Preparacion, ReglasRotasDanCadaMotivo) {
  MundoPrueba p;
  p.oMundo.oConfig = prueba::ConfiguracionDe("case037.ini", "iTotalEsp=0;\niProbN=90;\n");
  const std::vector<std::string> sEsperados = ValidarConfiguracion(p.oMundo.oConfig);
  // Two reasons at least, so that a setup that stopped at the first broken rule would fail the
  // comparison.
  ASSERT_GE(sEsperados.size(), 2U);
  const Resultado r = p.Construir();
  EXPECT_EQ(r.eEstado, Estado::kRechazado);
  EXPECT_EQ(r.sMotivos, sEsperados);
  EXPECT_EQ(p.oSalida.Capturado(), "");
}

// Replays two opposite worlds under three seeds, the last one above the largest signed 32-bit
// number.
TEST(Preparacion, CadaSorteoEnElOrdenDeLasEtapas) {
  Configuracion a;  // narrow spans and bands, full recipes: many redraws
  a.iXmin = 100;
  a.iXmax = 103;
  a.iYmin = -10;  // wraps: edges of 2^32 - 10 and up, or 0 to 9
  a.iYmax = 10;
  a.iTotalAmb = 4;
  a.iTotalTip = 3;
  // Too few on purpose: six organisms of three entries need at least 18 materials, so some of them
  // cannot be assembled.
  a.iTotalMat = 12;
  a.iTotalEsp = 8;
  a.iTotalOrg = 6;
  a.iLongExprAmb = 3;
  a.iProbN = 10;
  a.iProbX = 45;
  a.iProbY = 45;
  a.iLongExprTip = 1;
  a.iTipProbN = 50;
  a.iTipProbX = 50;
  // As many entries as types, so each recipe is a permutation of the three and its last entry has
  // a single type left to hit.
  a.iTipMatEsp = 3;
  a.iMaxMatTip = 2;
  a.iTolVivoMin = 0;
  a.iTolVivoMax = 10;

  Configuracion b;  // reversed bounds, the widest band, empty recipes
  b.iXmin = -5;
  b.iXmax = -100;
  // Read as unsigned, the y bounds are in order: 2294967296 - 2000000000 is a span of 294967296.
  b.iYmin = 2000000000;
  b.iYmax = -2000000000;
  b.iTotalAmb = 2;
  b.iTotalTip = 5;
  b.iTotalMat = 20;
  b.iTotalEsp = 4;
  b.iTotalOrg = 8;
  // Length 0 still gives operand, operator, operand.
  b.iLongExprAmb = 0;
  b.iProbX = 100;
  b.iLongExprTip = 4;
  b.iTipProbN = 100;
  b.iTipMatEsp = 0;
  b.iMaxMatTip = 1;
  b.iTolVivoMin = kMinimo;
  b.iTolVivoMax = kMaximo;

  Repeticiones oVistas;
  for (const std::uint32_t iSemilla : {1U, 12345U, 4000000000U}) {
    SCOPED_TRACE(iSemilla);
    RepetirYComparar(a, iSemilla, oVistas);
    RepetirYComparar(b, iSemilla, oVistas);
  }
  // The redraws happened, so their order was checked too.
  EXPECT_GT(oVistas.iRectangulos, 0);
  // These come from the first world alone: in the second, D = -1 fixes the band at once and the
  // empty recipes draw no types.
  EXPECT_GT(oVistas.iBandas, 0);
  EXPECT_GT(oVistas.iTiposRepetidos, 0);
}

// ---------------------------------------------------------------------------
// Species.

TEST(Especies, EjemploDeNueveSorteos) {
  // This seed's first nine draws leave the same remainders as the draws
  // 7, 5, 2, 6, 9, 3, 5, 8, 4 under the divisors the species step uses.
  constexpr std::uint32_t kSemilla = 3897775;
  // Draws 7 and 5 give a band of 17 to 15, refused; 2 and 6 give 12 to 14. Then 9 % 4 is type 1
  // and 1 + 3 % 3 its amount, 1. 5 % 4 repeats type 1, 8 % 4 is type 0, and 1 + 4 % 3 gives it an
  // amount of 2.
  Secuencia s{kSemilla};
  const std::uint32_t kDivisores[] = {10, 10, 10, 10, 4, 3, 4, 4, 3};
  const std::uint32_t kEjemplo[] = {7, 5, 2, 6, 9, 3, 5, 8, 4};
  for (int i = 0; i < 9; ++i) ASSERT_EQ(s.Siguiente() % kDivisores[i], kEjemplo[i] % kDivisores[i]);

  MundoPrueba p;
  Mundo& m = p.oMundo;
  m.oConfig.iTolVivoMin = 10;
  m.oConfig.iTolVivoMax = 20;
  m.iNumTipos = 4;
  m.iNumEspecies = 1;
  m.iTiposPorEspecie = 2;
  m.iMaxPorTipo = 3;
  // The shape is set by hand instead of through Construir, so the arrays must be reserved from it
  // before the stage fills them.
  ASSERT_TRUE(prueba::Bien(p.oEtapas.Reservar()));
  srand(kSemilla);
  p.oEtapas.CrearEspecies();
  EXPECT_EQ(Azar(), s.Siguiente());  // exactly nine draws

  const Especie& e = m.pEspecies[0];
  EXPECT_EQ(e.iId, 0);
  EXPECT_EQ(e.iTolMin, 12);
  EXPECT_EQ(e.iTolMax, 14);
  EXPECT_EQ(std::vector<std::int32_t>(e.piTipos.begin(), e.piTipos.end()),
            (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(std::vector<std::int32_t>(e.piCantidades.begin(), e.piCantidades.end()),
            (std::vector<std::int32_t>{1, 2}));
  InformarEspecies(m, p.oSalida);
  EXPECT_EQ(p.oSalida.Capturado(), "\n\nEspecie = 0  Compuesta de:\n[1,1] [0,2] ");
}

// ---------------------------------------------------------------------------
// Organisms.

// Which materials are claimed, from the claims themselves; a material
// claimed twice shows as 2.
std::vector<std::uint8_t> Usados(const Mundo& m) {
  // The checked access also catches a negative claim, which turns into a huge index and throws.
  std::vector<std::uint8_t> v(m.iNumMateriales, 0);
  for (std::uint32_t k = 0; k < m.iNumReclamados; ++k)
    ++v.at(static_cast<std::uint32_t>(m.piReclamados[k]));
  return v;
}

// Materials 0, 2 and 4 are of type 2, 1 and 5 of type 0, and 3 of type 1. Claims follow the order
// of the recipe and take the lowest free index of each type, hence 0, 2, 1 for the first organism.
TEST(Organismos, SeisMaterialesDelEjemplo) {
  MundoPrueba p;
  Mundo& m = p.oMundo;
  prueba::Plano oPlano;
  oPlano.oTipos = {"x", "x", "x"};
  for (const std::uint16_t t : {2, 0, 2, 1, 2, 0}) oPlano.oMateriales.push_back({t, 7, 7});
  oPlano.oEspecies = {{3, 8, {{2, 2}, {0, 1}}}, {4, 4, {{0, 1}, {1, 1}}}};
  oPlano.iNumOrganismos = 3;
  ASSERT_NO_FATAL_FAILURE(prueba::Levantar(p, oPlano));

  EXPECT_EQ(p.oEtapas.ArmarOrganismo(0, 0), Retorno::kHecho);
  EXPECT_EQ(prueba::MaterialesDe(m, 0), (std::vector<std::int32_t>{0, 2, 1}));
  EXPECT_EQ(Usados(m), (std::vector<std::uint8_t>{1, 1, 1, 0, 0, 0}));

  // Only material 4 is left of type 2: the check fails, nothing is claimed.
  EXPECT_EQ(p.oEtapas.ArmarOrganismo(1, 0), Retorno::kRechazado);
  EXPECT_EQ(m.pOrganismos[1].bVive, 0);
  EXPECT_EQ(m.pOrganismos[1].iEspecie, 0);
  EXPECT_EQ(m.pOrganismos[1].iEstabilidad, 5);
  EXPECT_EQ(m.pOrganismos[1].iNumMateriales, 0U);
  EXPECT_EQ(Usados(m), (std::vector<std::uint8_t>{1, 1, 1, 0, 0, 0}));

  EXPECT_EQ(p.oEtapas.ArmarOrganismo(2, 1), Retorno::kHecho);
  EXPECT_EQ(prueba::MaterialesDe(m, 2), (std::vector<std::int32_t>{5, 3}));
  // Looked at again because later claims must leave an earlier organism's list as it was.
  EXPECT_EQ(prueba::MaterialesDe(m, 0), (std::vector<std::int32_t>{0, 2, 1}));

  InformarOrganismos(m, p.oSalida);
  EXPECT_EQ(p.oSalida.Capturado(),
            "\n\nOrganismo = 0\nVive? = 1\nEspecie = 0\nEstabilidad = 5\n"
            "Numero Materiales = 3\nCompuesta de:\n0,2,1,"
            "\n\nOrganismo = 1\nVive? = 0\n"
            "\n\nOrganismo = 2\nVive? = 1\nEspecie = 1\nEstabilidad = 4\n"
            "Numero Materiales = 2\nCompuesta de:\n5,3,");
}

// The first entry of species 0 could be met by material 1, but the second cannot. All entries have
// to be checked before any claim, or material 1 would be lost to an organism that does not live.
TEST(Organismos, FalloEnLaSegundaEntradaNoTocaLaPrimera) {
  MundoPrueba p;
  Mundo& m = p.oMundo;
  prueba::Plano oPlano;
  oPlano.oTipos = {"x", "x"};
  for (const std::uint16_t t : {1, 0, 0, 1}) oPlano.oMateriales.push_back({t, 0, 0});
  // Three of type 1 wanted, two in the world.
  oPlano.oEspecies = {{0, 2, {{0, 1}, {1, 3}}}, {0, 2, {{0, 2}, {1, 1}}}};
  oPlano.iNumOrganismos = 3;
  ASSERT_NO_FATAL_FAILURE(prueba::Levantar(p, oPlano));

  EXPECT_EQ(p.oEtapas.ArmarOrganismo(0, 0), Retorno::kRechazado);
  EXPECT_EQ(Usados(m), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(p.oEtapas.ArmarOrganismo(1, 1), Retorno::kHecho);
  EXPECT_EQ(prueba::MaterialesDe(m, 1), (std::vector<std::int32_t>{1, 2, 0}));
  // Once a species has failed it keeps failing: materials only get fewer.
  EXPECT_EQ(p.oEtapas.ArmarOrganismo(2, 0), Retorno::kRechazado);
  EXPECT_EQ(m.pOrganismos[2].bVive, 0);
  EXPECT_EQ(Usados(m), (std::vector<std::uint8_t>{1, 1, 1, 0}));
}

// The middle of the band is rounded down, not towards zero: -7 and -2 add up to -9, whose half is
// -5. Each case is a species of its own, and organism j is assembled from species j.
TEST(Organismos, MitadDeLaBandaYRecetaVacia) {
  struct Caso {
    std::int32_t iTolMin, iTolMax, iMitad;
  };
  const Caso kCasos[] = {
      {3, 8, 5},
      {4, 4, 4},
      {-7, -2, -5},
      {kMinimo, kMaximo, -1},  // wider than the largest signed 32-bit number
      {kMaximo - 1, kMaximo, kMaximo - 1},
      {kMinimo, kMinimo + 1, kMinimo},
  };
  MundoPrueba p;
  Mundo& m = p.oMundo;
  prueba::Plano oPlano;
  for (const Caso& c : kCasos) oPlano.oEspecies.push_back({c.iTolMin, c.iTolMax, {}});
  oPlano.iNumOrganismos = static_cast<std::uint32_t>(std::size(kCasos));
  ASSERT_NO_FATAL_FAILURE(prueba::Levantar(p, oPlano));

  for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) {
    // A recipe with no entries needs nothing: a living organism without materials.
    EXPECT_EQ(p.oEtapas.ArmarOrganismo(j, j), Retorno::kHecho);
    EXPECT_EQ(m.pOrganismos[j].bVive, 1);
    EXPECT_EQ(m.pOrganismos[j].iNumMateriales, 0U);
    EXPECT_EQ(m.pOrganismos[j].iEstabilidad, kCasos[j].iMitad)
        << kCasos[j].iTolMin << ".." << kCasos[j].iTolMax;
  }
  InformarOrganismos(m, p.oSalida);
  // Runs on into the next organism's heading, to show that nothing is printed between an empty
  // list of materials and that heading.
  const std::string sPrimero =
      "\n\nOrganismo = 0\nVive? = 1\nEspecie = 0\nEstabilidad = 5\n"
      "Numero Materiales = 0\nCompuesta de:\n\n\nOrganismo = 1\n";
  EXPECT_EQ(p.oSalida.Capturado().substr(0, sPrimero.size()), sPrimero);
}

// ---------------------------------------------------------------------------
// Environments and material types.

TEST(Ambientes, BordesYEsquinasSonDeDentro) {
  Ambiente a{};
  a.iX1 = 10;
  a.iX2 = 20;
  a.iY1 = 100;
  a.iY2 = 200;
  // Fields and formula are set directly, without draws, so the rectangle and the values are known
  // beforehand.
  prueba::Compilar(a.sExpr, a.oEval, "x*2+y");
  struct Punto {
    std::uint32_t x, y;
    int iDentro;
  };
  const Punto kPuntos[] = {
      {10, 100, 1}, {20, 200, 1}, {10, 200, 1}, {20, 100, 1},      {15, 150, 1},  // corners, middle
      {10, 150, 1}, {20, 150, 1}, {15, 100, 1}, {15, 200, 1},                     // edges
      {9, 150, 0},  {21, 150, 0}, {15, 99, 0},  {15, 201, 0},                     // one past
      {9, 99, 0},   {21, 201, 0}, {0, 0, 0},    {kTope, kTope, 0},
  };
  for (const Punto& q : kPuntos) {
    SCOPED_TRACE(testing::Message() << "(" << q.x << "," << q.y << ")");
    EXPECT_EQ(a.Contiene(q.x, q.y), q.iDentro);
    const float v = a.Valor(q.x, q.y);
    if (q.iDentro == 1) {
      EXPECT_EQ(v, static_cast<float>(q.x) * 2 + static_cast<float>(q.y));
    } else {
      EXPECT_EQ(v, 0.0F);
      // -0 compares equal to 0, so the sign is checked apart: outside the rectangle the value must
      // be positive zero.
      EXPECT_FALSE(std::signbit(v));
    }
  }

  // A rectangle reaching the top of the plane, and one that wrapped: its
  // x runs from 3 to 2^32 - 5, and such a point is evaluated at about 4.29e9.
  Ambiente b{};
  b.iX1 = kTope - 1;
  b.iX2 = kTope;
  b.iY1 = 0;
  b.iY2 = 0;
  prueba::Compilar(b.sExpr, b.oEval, "x");
  EXPECT_EQ(b.Contiene(kTope, 0), 1);
  EXPECT_EQ(b.Contiene(kTope - 2, 0), 0);
  EXPECT_EQ(b.Contiene(kTope, 1), 0);
  // 2^32 - 1 has no exact float and rounds up to 2^32.
  EXPECT_EQ(b.Valor(kTope, 0), 4294967296.0F);
  b.iX1 = 3;
  b.iX2 = kTope - 4;
  EXPECT_EQ(b.Valor(kTope - 4, 0), static_cast<float>(kTope - 4));
  EXPECT_GT(b.Valor(kTope - 4, 0), 4.29e9F);
  EXPECT_EQ(b.Valor(kTope - 3, 0), 0.0F);

  // Dividing by zero makes the value 0 even inside.
  prueba::Compilar(a.sExpr, a.oEval, "x/(y-y)+1");
  // The 0 replaces the value of the whole formula: the + 1 after the division does not show.
  EXPECT_EQ(a.Valor(15, 150), 0.0F);
}

// Edges are measured as unsigned offsets from iMin, which undoes the wrap: from 2^32 - 10, an edge
// at 5 is at offset 15, within the 19 allowed.
TEST(Ambientes, LadosDentroDeLosLimites) {
  struct Caso {
    std::uint32_t iMin, iMax;
    std::uint32_t iDesplazamientoMax;  // largest offset of an edge from iMin
  };
  const Caso kCasos[] = {
      {100, 102, 1},                      // span 2: always iMin and iMin + 1
      {kTope - 9, 10, 19},                // -10 to 10: the span of 20 wraps past 2^32
      {1000, 10, 32767},                  // reversed: the unsigned span exceeds every draw
      {kTope - 255, kTope - 511, 32767},  // reversed, and iMin + r wraps past 0
      {0, kTope, 32767},
  };
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(testing::Message() << c.iMin << ".." << c.iMax);
    std::uint32_t iMayorVisto = 0;
    for (std::uint32_t iSemilla = 0; iSemilla < 200; ++iSemilla) {
      srand(iSemilla);
      Ambiente a{};
      // The same bounds serve both axes, so each seed gives two sides to check.
      ASSERT_EQ(a.Inicializar(7, c.iMin, c.iMin, c.iMax, c.iMax, 0, 100, 0, 0, 0), Retorno::kHecho);
      EXPECT_EQ(a.iId, 7);
      for (const auto& [iDesde, iHasta] : {std::pair{a.iX1, a.iX2}, std::pair{a.iY1, a.iY2}}) {
        EXPECT_LT(iDesde, iHasta);
        EXPECT_LE(iDesde - c.iMin, c.iDesplazamientoMax);
        EXPECT_LE(iHasta - c.iMin, c.iDesplazamientoMax);
        iMayorVisto = std::max(iMayorVisto, iHasta - c.iMin);
      }
    }
    // The whole range is reached: no remainder taken signed or too small.
    EXPECT_GE(iMayorVisto, c.iDesplazamientoMax - c.iDesplazamientoMax / 8);
  }
}

// 49 is the longest setting accepted and 50 the first refused, for environments and types alike.
TEST(Ambientes, LongitudDeFormula) {
  struct Caso {
    std::uint32_t L;
    Retorno eResultado;
  };
  for (const Caso c :
       {Caso{50, Retorno::kLongitudExcesiva}, Caso{kTope, Retorno::kLongitudExcesiva},
        Caso{49, Retorno::kHecho}, Caso{0, Retorno::kHecho}}) {
    SCOPED_TRACE(c.L);
    srand(99);
    Ambiente a{};
    EXPECT_EQ(a.Inicializar(0, 0, 0, 10, 10, c.L, 40, 30, 20, 10), c.eResultado);
    Tipo t{};
    EXPECT_EQ(t.Inicializar(0, c.L, 40, 50, 10), c.eResultado);
    if (c.eResultado == Retorno::kLongitudExcesiva) {
      // Refused before any draw.
      Secuencia s{99};
      // Both calls were refused, and the generator still gives its first draw after the seed.
      EXPECT_EQ(Azar(), s.Siguiente());
    } else {
      for (const std::string& f : {std::string(a.sExpr), std::string(t.sExpr)}) {
        // With a parenthesis share the length is a range and not one number: 51 to 91 for L = 49,
        // 3 to 43 for L = 0.
        EXPECT_GE(f.size(), 2 * (c.L / 2) + 3) << f;
        EXPECT_LE(f.size(), 2 * (c.L / 2) + 43) << f;
      }
      EXPECT_EQ(std::string(t.sExpr).find('y'), std::string::npos);
    }
  }
}

// The test is strictly above 0, and a comparison with not a number is false, so that case falls to
// -1 along with both zeros.
TEST(Tipos, SignoSoloPorEncimaDeCero) {
  struct Caso {
    const char* sFormula;
    float v;
    int iSigno;
  };
  const Caso kCasos[] = {
      {"x-x", 5.0F, -1},  // exactly 0
      {"x", 0.0F, -1},
      {"x", -0.0F, -1},                                    // 0 of either sign
      {"x", std::numeric_limits<float>::quiet_NaN(), -1},  // not a number
      {"x", 1e-30F, 1},
      {"x", -1e-30F, -1},
      {"x", std::numeric_limits<float>::infinity(), 1},
      {"1/(x-1)", 1.0F, -1},  // division by zero: worth 0
      {"1/(x-1)", 2.0F, 1},
  };
  for (const Caso& c : kCasos) {
    Tipo t{};
    prueba::Compilar(t.sExpr, t.oEval, c.sFormula);
    // This form of Signo computes in the evaluator's own work values and error flag, so the type
    // cannot be const here.
    EXPECT_EQ(t.Signo(c.v), c.iSigno) << c.sFormula << " en " << c.v;
  }
}

}  // namespace
}  // namespace quimeral
