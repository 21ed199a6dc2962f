// The fates of the living and the run loop over them, with their shortcuts
// (changes worked out once, environments found through the index, lines
// worked out instead of cycled) checked against a plain cycle that
// recomputes everything from the rules.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "salida/salida.h"
#include "sim/corrida.h"
#include "sim/destinos.h"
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

// The fates of a built world, worked out on one thread.
Destinos DestinosDe(const Mundo& m, std::size_t iHilos = 1) {
  Destinos d;
  EXPECT_TRUE(d.Construir(m, iHilos).Bien());
  return d;
}

// The whole run of a world printed to memory, and how it stopped.
struct Corrida {
  std::string sTexto;
  Recorrido oRecorrido;
};
Corrida CorrerEntero(const Destinos& d, const Tramo& oTramo = {}) {
  prueba::SalidaEnMemoria oSalida;
  const Recorrido r = Ejecutar(d, oSalida, oTramo);
  return {oSalida.Capturado(), r};
}

TEST(Ejecutar, TresOrganismosDelEjemplo) {
  MundoPrueba p;
  Mundo& m = p.oMundo;
  prueba::Plano oPlano;
  oPlano.oTipos = kTiposMasMenos;
  oPlano.oMateriales = {{0, 1, 1}, {0, 2, 2}};
  // Organism 0 asks for more than the world has; 1 starts at 5 and 2 at 7.
  oPlano.oEspecies = {{0, 10, {{0, 5}}}, {5, 5, {{0, 1}}}, {6, 8, {{0, 1}}}};
  oPlano.iNumOrganismos = 3;
  ASSERT_NO_FATAL_FAILURE(prueba::Levantar(p, oPlano));
  ASSERT_EQ(p.oEtapas.ArmarOrganismo(0, 0), Retorno::kRechazado);
  ASSERT_EQ(p.oEtapas.ArmarOrganismo(1, 1), Retorno::kHecho);
  ASSERT_EQ(p.oEtapas.ArmarOrganismo(2, 2), Retorno::kHecho);

  const Destinos d = DestinosDe(m);
  const Corrida c = CorrerEntero(d);
  EXPECT_EQ(c.sTexto, "\n\nSobreviven: [1,5] [2,7] \n\nSobreviven: [2,8] \n\nSobreviven: \n");
  EXPECT_EQ(c.oRecorrido.eFinal, Final::kExtinta);
  EXPECT_EQ(c.oRecorrido.oUltimaLinea, 2U);
  // Only the living have a fate; the dead keep the value they died at.
  ASSERT_EQ(d.Todos().size(), 2U);
  EXPECT_EQ(d.Todos()[0].iOrganismo, 1U);
  EXPECT_EQ(d.Todos()[0].EstabilidadTras(2), 6);
  EXPECT_EQ(d.Todos()[1].iOrganismo, 2U);
  EXPECT_EQ(d.Todos()[1].EstabilidadTras(2), 9);
  EXPECT_EQ(d.LineaFinal(), 2U);
  EXPECT_EQ(d.VidaMasLarga(), 1U);
  EXPECT_EQ(d.LineaEstable(), std::nullopt);
}

TEST(Ejecutar, NadieVivoDaUnaSolaLinea) {
  {
    MundoPrueba p;  // no organisms at all
    ASSERT_NO_FATAL_FAILURE(prueba::Levantar(p, {}));
    EXPECT_EQ(CorrerEntero(DestinosDe(p.oMundo)).sTexto, "\n\nSobreviven: \n");
  }
  {
    MundoPrueba p;  // every assembly failed
    prueba::Plano oPlano;
    oPlano.oTipos = kTiposMasMenos;
    oPlano.oEspecies = {{0, 10, {{1, 1}}}};
    oPlano.iNumOrganismos = 2;
    ASSERT_NO_FATAL_FAILURE(prueba::Levantar(p, oPlano));
    EXPECT_EQ(p.oEtapas.ArmarOrganismo(0, 0), Retorno::kRechazado);
    EXPECT_EQ(p.oEtapas.ArmarOrganismo(1, 0), Retorno::kRechazado);
    const Destinos d = DestinosDe(p.oMundo);
    EXPECT_TRUE(d.Todos().empty());
    EXPECT_EQ(d.LineaFinal(), 0U);
    EXPECT_EQ(CorrerEntero(d).sTexto, "\n\nSobreviven: \n");
  }
}

TEST(Destinos, BordesDeLaBanda) {
  struct Tras {
    std::int64_t iEstabilidad;
    bool bVive;
  };
  struct Caso {
    std::int32_t iTolMin, iTolMax;
    std::int32_t iMas, iMenos;  // materials of each sign
    std::vector<Tras> oCiclos;  // after cycles 1, 2, ...
  };
  const std::int64_t kMas = std::int64_t{kMaximo} + 1;
  const std::int64_t kMenos = std::int64_t{kMinimo} - 1;
  const Caso kCasos[] = {
      {0, 10, 3, 0, {{8, true}, {11, false}}},
      {4, 4, 1, 0, {{5, false}}},
      {4, 4, 2, 2, {{4, true}, {4, true}, {4, true}}},  // signs cancel out
      {3, 8, 0, 0, {{5, true}, {5, true}}},             // no materials
      {0, 10, 5, 0, {{10, true}, {15, false}}},         // ends on the upper bound
      {0, 10, 0, 5, {{0, true}, {-5, false}}},          // ends on the lower bound
      {-1, 1, 3, 3, {{0, true}, {0, true}}},            // -3 on the way does not count
      {kMaximo - 2, kMaximo, 1, 0, {{kMaximo, true}, {kMas, false}}},  // no wrap
      {kMinimo, kMinimo + 1, 0, 3, {{kMinimo - std::int64_t{3}, false}}},
      {kMinimo, kMinimo + 2, 0, 1, {{kMinimo, true}, {kMenos, false}}},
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
    ASSERT_NO_FATAL_FAILURE(prueba::Levantar(p, oPlano));
    ASSERT_EQ(p.oEtapas.ArmarOrganismo(0, 0), Retorno::kHecho);
    const Destinos d = DestinosDe(m);
    ASSERT_EQ(d.Todos().size(), 1U);
    const Destino& o = d.Todos()[0];
    EXPECT_EQ(o.iCambio, c.iMas - c.iMenos);
    std::uint64_t k = 1;
    for (const Tras& t : c.oCiclos) {
      EXPECT_EQ(o.VivoEn(k), t.bVive) << "ciclo " << k;
      EXPECT_EQ(o.EstabilidadTras(k), t.iEstabilidad) << "ciclo " << k;
      ++k;
    }
    // Later cycles change nothing of the dead.
    if (!c.oCiclos.back().bVive) {
      for (const std::uint64_t iMas : {std::uint64_t{0}, std::uint64_t{1}, kNunca - k}) {
        EXPECT_FALSE(o.VivoEn(k + iMas));
        EXPECT_EQ(o.EstabilidadTras(k + iMas), c.oCiclos.back().iEstabilidad);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The fates against a plain cycle computed from the rules, on random worlds.

// Every environment, in index order, in single precision.
float SumaDeTodos(Mundo& m, std::uint32_t x, std::uint32_t y) {
  float fSuma = 0.0F;
  for (std::uint32_t e = 0; e < m.iNumAmbientes; ++e) fSuma += m.pAmbientes[e].Valor(x, y);
  return fSuma;
}

struct Referencia {
  std::uint8_t bVive;
  std::int64_t iEstabilidad;
};

std::vector<Referencia> Inicio(const Mundo& m) {
  std::vector<Referencia> o;
  for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) {
    o.push_back({m.pOrganismos[j].bVive, m.pOrganismos[j].iEstabilidad});
  }
  return o;
}

// Sum of the signs of an organism's materials, each from every environment.
std::int64_t CambioDeReferencia(Mundo& m, const Organismo& o) {
  std::int64_t iCambio = 0;
  for (const std::int32_t iMaterial : m.MaterialesDe(o)) {
    const Material& mat = m.pMateriales[static_cast<std::uint32_t>(iMaterial)];
    iCambio += m.pTipos[mat.iTipo].Signo(SumaDeTodos(m, mat.iX, mat.iY));
  }
  return iCambio;
}

// One cycle from the rules: every living organism moves by its change
// (computed again when none is given) and dies when it leaves its band.
void CicloDeReferencia(Mundo& m, std::vector<Referencia>& oEstado,
                       const std::vector<std::int64_t>* pCambios = nullptr) {
  for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) {
    Referencia& r = oEstado[j];
    if (r.bVive == 0) continue;
    const Organismo& o = m.pOrganismos[j];
    r.iEstabilidad += pCambios ? (*pCambios)[j] : CambioDeReferencia(m, o);
    const Especie& e = m.pEspecies[static_cast<std::uint32_t>(o.iEspecie)];
    if (r.iEstabilidad > e.iTolMax || r.iEstabilidad < e.iTolMin) r.bVive = 0;
  }
}

// The survivors line the rules print for a state.
std::string LineaDeReferencia(const std::vector<Referencia>& oEstado) {
  std::string s = "\n\nSobreviven: ";
  for (std::size_t j = 0; j < oEstado.size(); ++j) {
    if (oEstado[j].bVive == 1) {
      s += '[';
      s += std::to_string(j);
      s += ',';
      s += std::to_string(oEstado[j].iEstabilidad);
      s += "] ";
    }
  }
  return s;
}

bool AlguienVive(const std::vector<Referencia>& oEstado) {
  return std::any_of(oEstado.begin(), oEstado.end(), [](const Referencia& r) { return r.bVive; });
}

// The fate of each organism, or none for those never alive.
std::vector<const Destino*> PorOrganismo(const Mundo& m, const Destinos& d) {
  std::vector<const Destino*> o(m.iNumOrganismos, nullptr);
  for (const Destino& x : d.Todos()) {
    EXPECT_LT(x.iOrganismo, m.iNumOrganismos);
    if (x.iOrganismo < m.iNumOrganismos) o[x.iOrganismo] = &x;
  }
  return o;
}

// Compares the fates with the plain state after k cycles: who is alive and
// every stability, of the living and the dead.
void CompararTras(const std::vector<const Destino*>& oDestinos,
                  const std::vector<Referencia>& oEstado, std::uint64_t k) {
  for (std::size_t j = 0; j < oEstado.size(); ++j) {
    const Destino* d = oDestinos[j];
    if (d == nullptr) {
      ASSERT_EQ(oEstado[j].bVive, 0) << "organismo " << j << " ciclo " << k;
      continue;
    }
    ASSERT_EQ(d->VivoEn(k), oEstado[j].bVive == 1) << "organismo " << j << " ciclo " << k;
    ASSERT_EQ(d->EstabilidadTras(k), oEstado[j].iEstabilidad)
        << "organismo " << j << " ciclo " << k;
  }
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
      ASSERT_TRUE(prueba::Bien(p.Construir()));
      ProbarMundo(m, iSemilla);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(Destinos, IgualQueRecalcularTodo) {
  constexpr int kSemillas = 20;
  constexpr std::uint64_t kMaxCiclos = 50;
  int iMuertes = 0, iVivos = 0;
  const auto Semilla = [](int k) { return static_cast<std::uint32_t>(2654435761U * (k + 1)); };
  EnCadaMundo(kSemillas, Semilla, [&](Mundo& m, std::uint32_t) {
    // Several threads, so the largest world spreads its changes over them.
    const Destinos d = DestinosDe(m, 4);
    const std::vector<const Destino*> oDestinos = PorOrganismo(m, d);
    std::vector<Referencia> oEstado = Inicio(m);
    std::string sEsperado;
    for (std::uint64_t k = 0;; ++k) {
      ASSERT_NO_FATAL_FAILURE(CompararTras(oDestinos, oEstado, k));
      sEsperado += LineaDeReferencia(oEstado);
      if (!AlguienVive(oEstado) || k == kMaxCiclos) break;
      const std::vector<Referencia> oAntes = oEstado;
      CicloDeReferencia(m, oEstado);
      for (std::size_t j = 0; j < oEstado.size(); ++j) {
        iMuertes += oAntes[j].bVive == 1 && oEstado[j].bVive == 0;
      }
    }
    iVivos += AlguienVive(oEstado);
    // The run loop prints exactly the lines of the plain loop.
    Tramo oTramo;
    oTramo.oHasta = kMaxCiclos;
    EXPECT_EQ(CorrerEntero(d, oTramo).sTexto, sEsperado + "\n");
  });
  // Organisms died in cycles, and some outlived them all.
  EXPECT_GT(iMuertes, 0);
  EXPECT_GT(iVivos, 0);
}

// Settings drawn at random: small counts, bounds anywhere (wrapping too),
// shares that add up to 100 and a narrow band anywhere in the 32-bit range,
// so that most organisms die within a few thousand cycles.
Configuracion AjustesAlAzar(Secuencia& s) {
  const auto Hasta = [&s](std::uint32_t n) { return s.Siguiente() % (n + 1); };
  const auto Azar32 = [&s] { return (s.Siguiente() << 17) ^ (s.Siguiente() << 2) ^ s.Siguiente(); };
  const auto I = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
  Configuracion c;
  c.iXmin = I(Azar32());
  c.iXmax = I(static_cast<std::uint32_t>(c.iXmin) + 2 + Hasta(300));
  c.iYmin = I(Azar32());
  c.iYmax = I(static_cast<std::uint32_t>(c.iYmin) + 2 + Hasta(300));
  c.iTotalAmb = I(Hasta(12));
  c.iTotalTip = I(1 + Hasta(6));
  c.iTotalMat = I(Hasta(250));
  c.iTotalEsp = I(1 + Hasta(5));
  c.iTotalOrg = I(Hasta(40));
  c.iLongExprAmb = I(Hasta(20));
  c.iProbP = I(Hasta(30));
  c.iProbN = I(Hasta(100 - 30));
  c.iProbX = I(Hasta(static_cast<std::uint32_t>(100 - c.iProbP - c.iProbN)));
  c.iProbY = 100 - c.iProbP - c.iProbN - c.iProbX;
  c.iLongExprTip = I(Hasta(20));
  c.iTipProbP = I(Hasta(30));
  c.iTipProbN = I(Hasta(static_cast<std::uint32_t>(100 - c.iTipProbP)));
  c.iTipProbX = 100 - c.iTipProbP - c.iTipProbN;
  c.iTipMatEsp = I(Hasta(std::min<std::uint32_t>(static_cast<std::uint32_t>(c.iTotalTip), 3)));
  c.iMaxMatTip = I(1 + Hasta(3));
  // Bands at either end of the range or anywhere between, some wide enough
  // for long lives.
  const std::int64_t iAncho = 1 + Hasta(Hasta(1) == 0 ? 80 : 4000);
  const std::int64_t iCualquiera = std::int64_t{kMinimo} + Azar32();
  const std::int64_t iDesde =
      std::array<std::int64_t, 3>{kMinimo, kMaximo - iAncho, iCualquiera}[Hasta(2)];
  c.iTolVivoMin = static_cast<std::int32_t>(std::min(iDesde, kMaximo - iAncho));
  c.iTolVivoMax = static_cast<std::int32_t>(c.iTolVivoMin + iAncho);
  return c;
}

TEST(Destinos, IgualQueElCicloEnMuchosMundosAlAzar) {
  constexpr int kMundosAlAzar = 400;
  constexpr std::uint64_t kMaxCiclos = 3000;
  Secuencia s{20261222};
  int iResueltos = 0, iConInmortales = 0, iVidasLargas = 0;
  for (int w = 0; w < kMundosAlAzar; ++w) {
    const Configuracion c = AjustesAlAzar(s);
    const std::uint32_t iSemilla = s.Siguiente() << 16 | s.Siguiente();
    SCOPED_TRACE(testing::Message() << "mundo " << w << " semilla " << iSemilla);
    MundoPrueba p(iSemilla);
    Mundo& m = p.oMundo;
    m.oConfig = c;
    ASSERT_TRUE(prueba::Bien(p.Construir()));
    const Destinos d = DestinosDe(m, 1 + w % 3);
    const std::vector<const Destino*> oDestinos = PorOrganismo(m, d);
    // The plain cycle, its changes from every environment worked out once.
    std::vector<std::int64_t> iCambios(m.iNumOrganismos, 0);
    for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) {
      if (m.pOrganismos[j].bVive == 1) iCambios[j] = CambioDeReferencia(m, m.pOrganismos[j]);
    }
    std::vector<Referencia> oEstado = Inicio(m);
    const auto Mortales = [&] {
      for (std::size_t j = 0; j < oEstado.size(); ++j) {
        if (oEstado[j].bVive == 1 && iCambios[j] != 0) return true;
      }
      return false;
    };
    std::optional<std::uint64_t> oVidaMasLarga;
    std::string sEsperado;
    std::uint64_t k = 0;
    for (;; ++k) {
      ASSERT_NO_FATAL_FAILURE(CompararTras(oDestinos, oEstado, k));
      sEsperado += LineaDeReferencia(oEstado);
      if (k == kMaxCiclos || !Mortales()) break;
      const std::vector<Referencia> oAntes = oEstado;
      CicloDeReferencia(m, oEstado, &iCambios);
      for (std::size_t j = 0; j < oEstado.size(); ++j) {
        if (oAntes[j].bVive == 1 && oEstado[j].bVive == 0) oVidaMasLarga = k;
      }
    }
    Tramo oTramo;
    oTramo.oHasta = k;
    EXPECT_EQ(CorrerEntero(d, oTramo).sTexto, sEsperado + "\n");
    if (k == kMaxCiclos) continue;  // someone still dying: the run's lines are beyond reach
    // From line k on only those that never die are listed.
    ++iResueltos;
    const auto iInmortales = static_cast<std::size_t>(std::count_if(
        oEstado.begin(), oEstado.end(), [](const Referencia& r) { return r.bVive == 1; }));
    iConInmortales += iInmortales > 0;
    iVidasLargas += oVidaMasLarga.value_or(0) > 100;
    EXPECT_EQ(d.Inmortales(), iInmortales);
    EXPECT_EQ(d.VidaMasLarga(), oVidaMasLarga);
    EXPECT_EQ(d.LineaFinal(), iInmortales == 0 ? std::optional<std::uint64_t>(k) : std::nullopt);
    EXPECT_EQ(d.LineaEstable(), iInmortales > 0 ? std::optional<std::uint64_t>(k) : std::nullopt);
  }
  // Nearly every world was followed to its end, some with organisms that
  // never die and some with long lives.
  EXPECT_GT(iResueltos, kMundosAlAzar * 9 / 10);
  EXPECT_GT(iConInmortales, 0);
  EXPECT_GT(iVidasLargas, 0);
}

TEST(ValorAmbientes, IgualBitABitQueSumarTodos) {
  constexpr int kSemillas = 6;
  int iNoNulos = 0, iNoFinitos = 0;
  const auto Semilla = [](int k) { return static_cast<std::uint32_t>(40503U * (k + 7)); };
  EnCadaMundo(kSemillas, Semilla, [&](Mundo& m, std::uint32_t iSemilla) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> oPuntos = prueba::PuntosDePrueba(m);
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
    float fTrabajo[kCeldasTrabajo] = {};
    std::uint8_t bFallo = 0;
    for (const auto& [x, y] : oPuntos) {
      const float fReferencia = SumaDeTodos(m, x, y);
      const float fValor = m.ValorAmbientes(x, y, fTrabajo, bFallo);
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
