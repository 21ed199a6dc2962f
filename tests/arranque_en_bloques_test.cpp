// The setup stages that run in blocks on threads: materials and organisms
// must come out as drawing and building them one by one would make them,
// whatever the number of threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "mundo_prueba.h"
#include "random/azar.h"
#include "sim/mundo.h"

namespace quimeral {
namespace {

using prueba::MundoPrueba;
using prueba::Secuencia;

// A world shape for the materials and organisms below.
struct Forma {
  const char* sNombre;
  std::uint32_t iXmin, iYmin, iXmax, iYmax;
  std::uint32_t iNumTipos, iNumMateriales;
  std::uint32_t iNumEspecies, iTiposPorEspecie, iMaxPorTipo, iNumOrganismos;
};

const Forma kFormas[] = {
    {"Pequeno", 0, 0, 30, 30, 4, 100, 3, 2, 3, 40},
    // Enough materials and organisms for many blocks; materials run out, so
    // organisms die all along and each block starts from other counts.
    {"MuchosBloques", 0, 0, 1000, 1000, 50, 300'001, 40, 3, 9, 60'000},
    // Bounds that wrap, a span of 2^32 - 1, a single type.
    {"LimitesQueEnvuelven", 0xFFFFFF00, 5, 0x100, 0xFFFFFFFF, 1, 140'000, 2, 1, 2, 70'000},
    // More types than a draw can reach: each type is the draw itself.
    {"MasTiposQueSorteos", 7, 7, 9, 1'000'000, 40'000, 200'000, 25, 20, 4, 20'000},
    {"SinOrganismos", 0, 0, 100, 100, 5, 100'000, 0, 0, 0, 0},
    // Organisms of empty recipes in a world of no types: the blocks' free
    // counts are empty lists.
    {"SinTipos", 0, 0, 100, 100, 0, 0, 3, 0, 1, 60'000},
};

// The world after CrearMateriales, CrearEspecies and CrearOrganismos.
struct MundoCreado {
  std::vector<std::uint32_t> oMateriales;  // type, x, y of each
  std::vector<std::int64_t> oOrganismos;   // alive, species, stability, first, count of each
  std::vector<std::int32_t> oReclamados;
  std::uint32_t iEstadoDespues;  // the generator after the stages
};

void Preparar(MundoPrueba& p, const Forma& f) {
  Mundo& m = p.oMundo;
  m.iXmin = f.iXmin;
  m.iYmin = f.iYmin;
  m.iXmax = f.iXmax;
  m.iYmax = f.iYmax;
  m.iNumTipos = f.iNumTipos;
  m.iNumMateriales = f.iNumMateriales;
  m.iNumEspecies = f.iNumEspecies;
  m.iTiposPorEspecie = f.iTiposPorEspecie;
  m.iMaxPorTipo = f.iMaxPorTipo;
  m.iNumOrganismos = f.iNumOrganismos;
  m.oConfig.iTolVivoMin = -20;
  m.oConfig.iTolVivoMax = 20;
  ASSERT_TRUE(prueba::Bien(p.oEtapas.Reservar()));
}

MundoCreado Crear(const Forma& f, std::uint32_t iSemilla, std::uint32_t iHilos) {
  MundoPrueba p(1, iHilos);
  Mundo& m = p.oMundo;
  MundoCreado r{};
  Preparar(p, f);
  if (testing::Test::HasFatalFailure()) return r;
  srand(iSemilla);
  p.oEtapas.CrearMateriales();
  const std::uint32_t iTrasMateriales = EstadoAzar();
  p.oEtapas.CrearEspecies();
  p.oEtapas.CrearOrganismos();
  for (std::uint32_t i = 0; i < m.iNumMateriales; ++i) {
    r.oMateriales.insert(r.oMateriales.end(),
                         {m.pMateriales[i].iTipo, m.pMateriales[i].iX, m.pMateriales[i].iY});
  }
  for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) {
    const Organismo& o = m.pOrganismos[j];
    r.oOrganismos.insert(r.oOrganismos.end(), {o.bVive, o.iEspecie, o.iEstabilidad,
                                               o.iPrimerMaterial, o.iNumMateriales});
  }
  r.oReclamados.assign(m.piReclamados.data(), m.piReclamados.data() + m.iNumReclamados);
  r.iEstadoDespues = EstadoAzar();
  // The materials' draws leave the generator where drawing them one by one
  // leaves it.
  Secuencia s{iSemilla};
  for (std::uint64_t i = 0; i < 3 * std::uint64_t{f.iNumMateriales}; ++i) s.Siguiente();
  EXPECT_EQ(iTrasMateriales, s.iEstado);
  return r;
}

// Materials drawn one by one from the rule, and organisms built one by one
// with a list of each type's free materials, lowest index first.
MundoCreado Referencia(const Forma& f, std::uint32_t iSemilla) {
  MundoCreado r{};
  Secuencia s{iSemilla};
  std::vector<std::vector<std::int32_t>> oLibres(std::min(f.iNumTipos, kTopeAzar));
  for (std::uint32_t i = 0; i < f.iNumMateriales; ++i) {
    const std::uint32_t t = s.Siguiente() % f.iNumTipos;
    const std::uint32_t x = f.iXmin + s.Siguiente() % (f.iXmax - f.iXmin);
    const std::uint32_t y = f.iYmin + s.Siguiente() % (f.iYmax - f.iYmin);
    r.oMateriales.insert(r.oMateriales.end(), {t, x, y});
    oLibres[t].push_back(static_cast<std::int32_t>(i));
  }
  // The species come from the code under test: they are not what is checked
  // here, and replaying their draws takes the generator state they leave.
  MundoPrueba p(1, 1);
  Mundo& m = p.oMundo;
  Preparar(p, f);
  if (testing::Test::HasFatalFailure()) return r;
  srand(s.iEstado);
  p.oEtapas.CrearEspecies();
  s.iEstado = EstadoAzar();
  std::vector<std::size_t> oTomados(oLibres.size(), 0);
  for (std::uint32_t j = 0; j < f.iNumOrganismos; ++j) {
    const std::uint32_t e = s.Siguiente() % f.iNumEspecies;
    const Especie& oEsp = m.pEspecies[e];
    bool bCabe = true;
    for (std::uint32_t k = 0; k < f.iTiposPorEspecie; ++k) {
      const auto t = static_cast<std::uint32_t>(oEsp.piTipos[k]);
      bCabe = bCabe && oLibres[t].size() - oTomados[t] >= std::size_t(oEsp.piCantidades[k]);
    }
    const auto iPrimero = static_cast<std::int64_t>(r.oReclamados.size());
    for (std::uint32_t k = 0; bCabe && k < f.iTiposPorEspecie; ++k) {
      const auto t = static_cast<std::uint32_t>(oEsp.piTipos[k]);
      for (std::int32_t n = 0; n < oEsp.piCantidades[k]; ++n) {
        r.oReclamados.push_back(oLibres[t][oTomados[t]++]);
      }
    }
    const std::int64_t iMitad = (std::int64_t{oEsp.iTolMin} + oEsp.iTolMax) >> 1;
    r.oOrganismos.insert(r.oOrganismos.end(),
                         {bCabe ? 1 : 0, e, iMitad, iPrimero,
                          static_cast<std::int64_t>(r.oReclamados.size()) - iPrimero});
  }
  r.iEstadoDespues = s.iEstado;
  return r;
}

TEST(Arranque, IgualQueUnoAUnoConCualquierNumeroDeHilos) {
  int iMuertos = 0;
  for (const Forma& f : kFormas) {
    for (const std::uint32_t iSemilla : {1U, 0xDEADBEEFU}) {
      SCOPED_TRACE(testing::Message() << f.sNombre << " semilla " << iSemilla);
      const MundoCreado oEsperado = Referencia(f, iSemilla);
      ASSERT_FALSE(testing::Test::HasFatalFailure());
      for (std::size_t j = 0; j < oEsperado.oOrganismos.size(); j += 5) {
        iMuertos += oEsperado.oOrganismos[j] == 0;
      }
      for (const std::uint32_t iHilos : {1U, 2U, 7U}) {
        SCOPED_TRACE(testing::Message() << iHilos << " hilos");
        const MundoCreado r = Crear(f, iSemilla, iHilos);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_EQ(r.oMateriales, oEsperado.oMateriales);
        ASSERT_EQ(r.oOrganismos, oEsperado.oOrganismos);
        ASSERT_EQ(r.oReclamados, oEsperado.oReclamados);
        EXPECT_EQ(r.iEstadoDespues, oEsperado.iEstadoDespues);
      }
    }
  }
  EXPECT_GT(iMuertos, 1000);  // the scarce worlds did run out of materials
}

// The whole printed setup of a world does not depend on the threads.
TEST(Arranque, LaMismaSalidaConCualquierNumeroDeHilos) {
  const Configuracion oConfig = prueba::ConfiguracionDe(
      "case037.ini", "iTotalMat=200000;\niTotalOrg=40000;\niTotalAmb=3;\niMaxMatTip=9;\n");
  std::string sUnHilo;
  for (const std::uint32_t iHilos : {1U, 2U, 7U}) {
    MundoPrueba p(77, iHilos);
    p.oMundo.oConfig = oConfig;
    ASSERT_TRUE(prueba::Bien(p.Construir()));
    ASSERT_EQ(p.oMundo.iNumMateriales, 200'000U);  // blocks of both materials
    ASSERT_EQ(p.oMundo.iNumOrganismos, 40'000U);   // and organisms
    if (iHilos == 1) {
      sUnHilo = p.oSalida.Capturado();
      EXPECT_GT(sUnHilo.size(), std::size_t{1'000'000});
    } else {
      EXPECT_TRUE(p.oSalida.Capturado() == sUnHilo) << iHilos << " hilos";
    }
  }
}

}  // namespace
}  // namespace quimeral
