// The run loop and the stability cycle, including the cycle's shortcuts
// (changes worked out once, environments found through the index) checked
// against recomputing everything from the rules.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/mundo.h"
#include "tests/mundo_prueba.h"

namespace quimeral {
namespace {

using prueba::MundoPrueba;
using prueba::Secuencia;

constexpr std::int32_t kMinimo = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaximo = std::numeric_limits<std::int32_t>::max();

// With no environments every sum is 0: type 0 adds one, type 1 takes one.
const std::vector<std::string> kTiposMasMenos = {"x+1", "x-1"};

TEST(Ejecutar, TresOrganismosDelEjemplo) {
  MundoPrueba p;
  Mundo& m = p.oMundo;
  prueba::Plano oPlano;
  oPlano.oTipos = kTiposMasMenos;
  oPlano.oMateriales = {{0, 1, 1}, {0, 2, 2}};
  // Organism 0 asks for more than the world has; 1 starts at 5 and 2 at 7.
  oPlano.oEspecies = {{0, 10, {{0, 5}}}, {5, 5, {{0, 1}}}, {6, 8, {{0, 1}}}};
  oPlano.iNumOrganismos = 3;
  ASSERT_NO_FATAL_FAILURE(prueba::Levantar(m, oPlano));
  ASSERT_EQ(m.ArmarOrganismo(0, 0), -1);
  ASSERT_EQ(m.ArmarOrganismo(1, 1), 1);
  ASSERT_EQ(m.ArmarOrganismo(2, 2), 1);

  EXPECT_TRUE(m.Ejecutar());
  EXPECT_EQ(p.oSalida.Capturado(),
            "\n\nSobreviven: [1,5] [2,7] \n\nSobreviven: [2,8] \n\nSobreviven: \n");
  // The dead are skipped: organism 0 keeps its starting stability.
  EXPECT_EQ(m.pOrganismos[0].iEstabilidad, 5);
  EXPECT_EQ(m.pOrganismos[1].iEstabilidad, 6);
  EXPECT_EQ(m.pOrganismos[2].iEstabilidad, 9);
}

TEST(Ejecutar, NadieVivoDaUnaSolaLinea) {
  {
    MundoPrueba p;  // no organisms at all
    ASSERT_NO_FATAL_FAILURE(prueba::Levantar(p.oMundo, {}));
    EXPECT_TRUE(p.oMundo.Ejecutar());
    EXPECT_EQ(p.oSalida.Capturado(), "\n\nSobreviven: \n");
  }
  {
    MundoPrueba p;  // every assembly failed
    prueba::Plano oPlano;
    oPlano.oTipos = kTiposMasMenos;
    oPlano.oEspecies = {{0, 10, {{1, 1}}}};
    oPlano.iNumOrganismos = 2;
    ASSERT_NO_FATAL_FAILURE(prueba::Levantar(p.oMundo, oPlano));
    EXPECT_EQ(p.oMundo.ArmarOrganismo(0, 0), -1);
    EXPECT_EQ(p.oMundo.ArmarOrganismo(1, 0), -1);
    EXPECT_TRUE(p.oMundo.Ejecutar());
    EXPECT_EQ(p.oSalida.Capturado(), "\n\nSobreviven: \n");
  }
}

TEST(Ciclo, BordesDeLaBanda) {
  struct Tras {
    std::optional<std::int32_t> iEstabilidad;  // none: beyond 32 bits
    bool bVive;
  };
  struct Caso {
    std::int32_t iTolMin, iTolMax;
    std::int32_t iMas, iMenos;  // materials of each sign
    std::vector<Tras> oCiclos;
  };
  const Caso kCasos[] = {
      {0, 10, 3, 0, {{8, true}, {11, false}}},
      {4, 4, 1, 0, {{5, false}}},
      {4, 4, 2, 2, {{4, true}, {4, true}, {4, true}}},  // signs cancel out
      {3, 8, 0, 0, {{5, true}, {5, true}}},             // no materials
      {0, 10, 5, 0, {{10, true}, {15, false}}},         // ends on the upper bound
      {0, 10, 0, 5, {{0, true}, {-5, false}}},          // ends on the lower bound
      {-1, 1, 3, 3, {{0, true}, {0, true}}},            // -3 on the way does not count
      {kMaximo - 2, kMaximo, 1, 0, {{kMaximo, true}, {std::nullopt, false}}},
      {kMinimo, kMinimo + 1, 0, 3, {{std::nullopt, false}}},
  };
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(testing::Message()
                 << c.iTolMin << ".." << c.iTolMax << " +" << c.iMas << " -" << c.iMenos);
    MundoPrueba p;
    Mundo& m = p.oMundo;
    prueba::Plano oPlano;
    oPlano.oTipos = kTiposMasMenos;
    prueba::EspecieDada e{c.iTolMin, c.iTolMax, {}};
    // The plus materials come after the minus ones, so a running stability
    // goes down first and then up.
    if (c.iMenos > 0) e.oReceta.push_back({1, c.iMenos});
    if (c.iMas > 0) e.oReceta.push_back({0, c.iMas});
    for (int i = 0; i < c.iMas; ++i) oPlano.oMateriales.push_back({0, 0, 0});
    for (int i = 0; i < c.iMenos; ++i) oPlano.oMateriales.push_back({1, 0, 0});
    oPlano.oEspecies = {e};
    oPlano.iNumOrganismos = 1;
    ASSERT_NO_FATAL_FAILURE(prueba::Levantar(m, oPlano));
    ASSERT_EQ(m.ArmarOrganismo(0, 0), 1);
    const Organismo& o = m.pOrganismos[0];
    for (const Tras& t : c.oCiclos) {
      m.Ciclo();
      EXPECT_EQ(o.bVive, t.bVive ? 1 : 0);
      if (t.iEstabilidad) {
        EXPECT_EQ(o.iEstabilidad, *t.iEstabilidad);
      } else if (c.iMas > c.iMenos) {  // no wrap to the other end
        EXPECT_GE(o.iEstabilidad, c.iTolMax);
      } else {
        EXPECT_LE(o.iEstabilidad, c.iTolMin);
      }
    }
    // One more cycle changes nothing of the dead.
    const Organismo oAntes = o;
    m.Ciclo();
    if (oAntes.bVive == 0) {
      EXPECT_EQ(o.bVive, 0);
      EXPECT_EQ(o.iEstabilidad, oAntes.iEstabilidad);
    }
  }
}

// ---------------------------------------------------------------------------
// The cycle against a reference computed from the rules, on random worlds.

// Every environment, in index order, in single precision.
float SumaDeTodos(Mundo& m, std::uint32_t x, std::uint32_t y) {
  float fSuma = 0.0F;
  for (std::uint32_t e = 0; e < m.iNumAmbientes; ++e) fSuma += m.pAmbientes[e].Valor(x, y);
  return fSuma;
}

struct Esperado {
  std::uint8_t bVive;
  std::int64_t iEstabilidad;
};

// One cycle from the rules: every material of every living organism again.
std::vector<Esperado> CicloDeReferencia(Mundo& m) {
  std::vector<Esperado> oEsperado;
  for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) {
    const Organismo& o = m.pOrganismos[j];
    Esperado r{o.bVive, o.iEstabilidad};
    if (o.bVive == 1) {
      for (const std::int32_t iMaterial : m.MaterialesDe(o)) {
        const Material& mat = m.pMateriales[static_cast<std::uint32_t>(iMaterial)];
        r.iEstabilidad += m.pTipos[mat.iTipo].Signo(SumaDeTodos(m, mat.iX, mat.iY));
      }
      const Especie& e = m.pEspecies[static_cast<std::uint32_t>(o.iEspecie)];
      if (r.iEstabilidad > e.iTolMax || r.iEstabilidad < e.iTolMin) r.bVive = 0;
    }
    oEsperado.push_back(r);
  }
  return oEsperado;
}

struct MundoDeCasos {
  const char* sArchivo;
  const char* sCambios;  // settings read after the file's
};

const MundoDeCasos kMundos[] = {
    {"case000.ini", ""},  // coordinates near 2^31: infinities and NaN
    {"case005.ini", ""},  // a span of 2, band at the top of the range
    {"case011.ini", ""},  // negative bounds that wrap
    {"case013.ini", ""},  // longest formulas, parentheses everywhere
    {"case030.ini", ""},
    {"case035.ini", ""},
    {"case037.ini", ""},  // the full y range, band at the bottom
    {"case039.ini", ""},
    // Many environments, wrapped rectangles that cover most of the plane.
    {"case011.ini", "iTotalAmb=150;"},
    {"case039.ini", "iTotalAmb=60;iTotalMat=400;iTotalOrg=60;"},
    // Reversed x bounds.
    {"case005.ini", "iXmin=40;iXmax=-40;iTotalAmb=30;"},
    // Enough claimed materials to spread the first cycle over threads.
    {"case037.ini", "iTotalMat=6000;iTotalOrg=2500;iTotalAmb=12;"},
};

std::string Cambios(const char* s) {
  std::string r;
  for (const char* c = s; *c != '\0'; ++c) r += *c == ';' ? std::string(";\n") : std::string(1, *c);
  return r;
}

// Builds every world of kMundos with each seed that Semilla(k) gives for
// k = 0 .. iSemillas - 1 and hands it to Probar, stopping at a fatal failure.
template <typename Probar>
void EnCadaMundo(int iSemillas, std::uint32_t (*Semilla)(int), Probar&& ProbarMundo) {
  for (const MundoDeCasos& w : kMundos) {
    const Configuracion oConfig = prueba::ConfiguracionDe(w.sArchivo, Cambios(w.sCambios));
    for (int k = 0; k < iSemillas; ++k) {
      const std::uint32_t iSemilla = Semilla(k);
      SCOPED_TRACE(testing::Message()
                   << w.sArchivo << " " << w.sCambios << " semilla " << iSemilla);
      MundoPrueba p(iSemilla);
      Mundo& m = p.oMundo;
      m.oConfig = oConfig;
      ASSERT_EQ(m.Construir(), kHecho) << m.Motivo();
      ProbarMundo(m, iSemilla);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(Ciclo, IgualQueRecalcularTodo) {
  constexpr int kSemillas = 20;
  constexpr int kMaxCiclos = 50;
  int iMuertes = 0, iVivos = 0;
  const auto Semilla = [](int k) { return static_cast<std::uint32_t>(2654435761U * (k + 1)); };
  EnCadaMundo(kSemillas, Semilla, [&](Mundo& m, std::uint32_t) {
    bool bAlguno = true;
    for (int iCiclo = 0; iCiclo < kMaxCiclos && bAlguno; ++iCiclo) {
      const std::vector<Esperado> oEsperado = CicloDeReferencia(m);
      std::vector<std::uint8_t> bAntes;
      for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) bAntes.push_back(m.pOrganismos[j].bVive);
      m.Ciclo();
      bAlguno = false;
      for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) {
        const Organismo& o = m.pOrganismos[j];
        const Esperado& r = oEsperado[j];
        ASSERT_EQ(o.bVive, r.bVive) << "organismo " << j << " ciclo " << iCiclo;
        if (r.iEstabilidad >= kMinimo && r.iEstabilidad <= kMaximo) {
          ASSERT_EQ(o.iEstabilidad, r.iEstabilidad) << "organismo " << j << " ciclo " << iCiclo;
        }
        bAlguno = bAlguno || o.bVive == 1;
        iMuertes += bAntes[j] == 1 && o.bVive == 0;
        iVivos += iCiclo + 1 == kMaxCiclos && o.bVive == 1;
      }
    }
  });
  // Organisms died in cycles, and some outlived them all.
  EXPECT_GT(iMuertes, 0);
  EXPECT_GT(iVivos, 0);
}

TEST(ValorAmbientes, IgualBitABitQueSumarTodos) {
  constexpr int kSemillas = 6;
  int iNoNulos = 0, iNoFinitos = 0;
  const auto Semilla = [](int k) { return static_cast<std::uint32_t>(40503U * (k + 7)); };
  EnCadaMundo(kSemillas, Semilla, [&](Mundo& m, std::uint32_t iSemilla) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> oPuntos;
    for (std::uint32_t i = 0; i < m.iNumMateriales; ++i) {
      oPuntos.push_back({m.pMateriales[i].iX, m.pMateriales[i].iY});
    }
    // Every corner of every rectangle and the points just outside it.
    for (std::uint32_t e = 0; e < m.iNumAmbientes; ++e) {
      const Ambiente& a = m.pAmbientes[e];
      for (const std::uint32_t x : {a.iX1 - 1, a.iX1, a.iX2, a.iX2 + 1}) {
        for (const std::uint32_t y : {a.iY1 - 1, a.iY1, a.iY2, a.iY2 + 1}) {
          oPuntos.push_back({x, y});
        }
      }
    }
    // Random points near the world's bounds and anywhere in the plane.
    Secuencia s{iSemilla};
    const auto Azar32 = [&s] {
      const std::uint32_t a = s.Siguiente() << 17;
      const std::uint32_t b = s.Siguiente() << 2;
      return a ^ b ^ s.Siguiente();
    };
    for (int i = 0; i < 300; ++i) {
      oPuntos.push_back({m.iXmin + s.Siguiente(), m.iYmin + s.Siguiente()});
      oPuntos.push_back({Azar32(), Azar32()});
    }
    for (const auto& [x, y] : oPuntos) {
      const float fReferencia = SumaDeTodos(m, x, y);
      const float fValor = m.ValorAmbientes(x, y);
      ASSERT_EQ(std::bit_cast<std::uint32_t>(fValor), std::bit_cast<std::uint32_t>(fReferencia))
          << "(" << x << "," << y << ") " << fValor << " " << fReferencia;
      iNoNulos += fReferencia != 0.0F;
      iNoFinitos += !std::isfinite(fReferencia);
    }
  });
  // The sums met real values, infinities and NaN.
  EXPECT_GT(iNoNulos, 0);
  EXPECT_GT(iNoFinitos, 0);
}

}  // namespace
}  // namespace quimeral
