#include "random/azar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "random/reloj.h"
#include "salida/salida.h"
#include "sim/arranque.h"
#include "sim/mundo.h"
#include "tests/etapas_de_arranque.h"
#include "tests/prueba.h"

namespace quimeral {
namespace {

TEST(Azar, SecuenciaTrasSembrarUno) {
  quimeral::srand(1);
  for (const int iEsperado : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}) {
    EXPECT_EQ(quimeral::rand(), iEsperado);
  }
}

TEST(Azar, SecuenciaTrasSembrarCero) {
  quimeral::srand(0);
  for (const int iEsperado : {38, 7719, 21238, 2437, 8855}) EXPECT_EQ(quimeral::rand(), iEsperado);
}

TEST(Azar, NoTocaElGeneradorDeLaBibliotecaDeC) {
  std::vector<int> iSolo;
  ::srand(1);
  for (int i = 0; i < 5; ++i) iSolo.push_back(::rand());

  // Seeding and drawing ours in between leaves the C sequence as it was.
  std::vector<int> iMezclado;
  ::srand(1);
  for (int i = 0; i < 5; ++i) {
    quimeral::srand(1000U + static_cast<std::uint32_t>(i));
    quimeral::rand();
    iMezclado.push_back(::rand());
  }
  EXPECT_EQ(iMezclado, iSolo);

  // And the other way round.
  quimeral::srand(1);
  ::srand(77);
  ::rand();
  EXPECT_EQ(quimeral::rand(), 41);
  ::srand(1);
  EXPECT_EQ(quimeral::rand(), 18467);
}

// The first result of the generator after seeding with `iSemilla`, from its
// rule as the tests write it.
int PrimeraSalida(std::uint32_t iSemilla) {
  return static_cast<int>(prueba::Secuencia{iSemilla}.Siguiente());
}

// Whole seconds of a reading, rounded towards minus infinity.
std::int64_t Piso(std::int64_t iMs) { return iMs >= 0 ? iMs / 1000 : -((-iMs + 999) / 1000); }

// A scripted clock. Readings come from `guion` while it lasts, else from
// `iAhora`; every reading moves the clock on by 1 ms, so that a loop that
// polls without sleeping still ends, after many readings. A sleep moves it
// on by the requested time divided by `iDivisor` (at least 1 ms), which
// models sleeps that end early.
struct Falso {
  explicit Falso(std::int64_t iInicio, std::int64_t iDivisorDado = 1)
      : iAhora(iInicio), iDivisor(iDivisorDado) {}
  Reloj Costura() & { return {&Leer, &Dormir, this}; }

  std::int64_t iAhora;
  std::deque<std::int64_t> guion;
  std::int64_t iDivisor;
  int iLecturas = 0;
  std::int64_t iUltimaLectura = 0;
  struct Dormida {
    std::int64_t iLectura;  // the reading that came before the sleep
    std::int64_t iMs;
  };
  std::vector<Dormida> oDormidas;

 private:
  static std::int64_t Leer(void* pEstado) {
    Falso& o = *static_cast<Falso*>(pEstado);
    ++o.iLecturas;
    if (o.iLecturas > 100000) o.iAhora += std::int64_t{1} << 40;  // way out of a runaway loop
    if (!o.guion.empty()) {
      o.iAhora = o.guion.front();
      o.guion.pop_front();
    }
    o.iUltimaLectura = o.iAhora;
    ++o.iAhora;
    return o.iUltimaLectura;
  }
  static void Dormir(void* pEstado, std::int64_t iMs) {
    Falso& o = *static_cast<Falso*>(pEstado);
    o.oDormidas.push_back({o.iUltimaLectura, iMs});
    const std::int64_t iPaso = iMs / o.iDivisor;
    o.iAhora += iPaso > 1 ? iPaso : 1;
  }
};

// Every sleep is positive and ends no later than the second it was asked in.
void RevisarDormidas(const Falso& oFalso) {
  for (const Falso::Dormida& d : oFalso.oDormidas) {
    const std::int64_t iResto = (Piso(d.iLectura) + 1) * 1000 - d.iLectura;
    EXPECT_GT(d.iMs, 0) << "after reading " << d.iLectura;
    EXPECT_LE(d.iMs, iResto) << "after reading " << d.iLectura;
  }
}

constexpr std::int64_t k2a32 = std::int64_t{1} << 32;

struct CasoEspera {
  const char* sNombre;
  std::int64_t iInicioMs;
  std::int64_t tActual;
  std::int64_t tEsperado;
  bool bDuerme;
  std::int64_t iDivisor;
};

void PrintTo(const CasoEspera& oCaso, std::ostream* os) { *os << oCaso.sNombre; }

class Espera : public testing::TestWithParam<CasoEspera> {};

TEST_P(Espera, DevuelveElSegundoNuevoSinGirarEnVacio) {
  const CasoEspera& oCaso = GetParam();
  Falso oFalso(oCaso.iInicioMs, oCaso.iDivisor);
  const Reloj oReloj = oFalso.Costura();
  EXPECT_EQ(EsperarOtroSegundo(oReloj, oCaso.tActual), oCaso.tEsperado);
  EXPECT_EQ(Piso(oFalso.iUltimaLectura), oCaso.tEsperado);
  EXPECT_EQ(!oFalso.oDormidas.empty(), oCaso.bDuerme);
  if (!oCaso.bDuerme) {
    EXPECT_EQ(oFalso.iLecturas, 1);
  }
  // Each wait here lasts at most one second of the fake clock.
  EXPECT_LE(oFalso.iLecturas, 40);
  RevisarDormidas(oFalso);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Espera,
    testing::Values(CasoEspera{"MitadDelSegundo", 1'000'250, 1000, 1001, true, 1},
                    CasoEspera{"PrincipioDelSegundo", 1'000'000, 1000, 1001, true, 1},
                    CasoEspera{"UltimoMilisegundo", 1'000'999, 1000, 1001, true, 1},
                    CasoEspera{"YaEsOtroSegundo", 1'001'000, 1000, 1001, false, 1},
                    CasoEspera{"YaPasaronVarios", 1'004'500, 1000, 1004, false, 1},
                    CasoEspera{"RelojAtrasado", 999'999, 1000, 999, false, 1},
                    CasoEspera{"AntesDe1970", -500, -1, 0, true, 1},
                    CasoEspera{"AntesDe1970YaMovido", -1, 0, -1, false, 1},
                    CasoEspera{"MasAllaDe32Bits", k2a32 * 1000 + 5, k2a32, k2a32 + 1, true, 1},
                    CasoEspera{"SuenosQueAcabanAntes", 1'000'000, 1000, 1001, true, 4}),
    [](const testing::TestParamInfo<CasoEspera>& i) { return std::string(i.param.sNombre); });

TEST(Espera, RelojQueRetrocedeDuranteLaEspera) {
  Falso oFalso(0);
  const Reloj oReloj = oFalso.Costura();
  oFalso.guion = {1'000'200, 400'000};
  EXPECT_EQ(EsperarOtroSegundo(oReloj, 1000), 400);
  EXPECT_EQ(oFalso.iLecturas, 2);
  RevisarDormidas(oFalso);
}

// A world's setup, and a run's seed over a scripted clock that starts at
// iInicio milliseconds.
struct Prueba {
  explicit Prueba(std::int64_t iInicio)
      : oFalso(iInicio), oSemilla(oFalso.Costura(), std::nullopt), oArranque(oMundo, oSalida, 1) {}
  Falso oFalso;
  Semilla oSemilla;
  prueba::SalidaEnMemoria oSalida;
  Mundo oMundo;
  Arranque oArranque;

  void Sembrar() { EtapasDeArranque{oArranque}.Sembrar(oSemilla.Elegir()); }
};

TEST(Sembrar, EsperaElSegundoSiguienteYSiembraConEl) {
  const auto pPrueba = std::make_unique<Prueba>(1'700'000'000'250);
  Mundo& m = pPrueba->oMundo;
  Falso& oFalso = pPrueba->oFalso;
  EXPECT_EQ(pPrueba->oSemilla.Inicio(), 1'700'000'000);
  quimeral::srand(12345);
  pPrueba->Sembrar();
  EXPECT_EQ(m.tReloj, 1'700'000'001);
  EXPECT_FALSE(oFalso.oDormidas.empty());
  RevisarDormidas(oFalso);
  EXPECT_EQ(quimeral::rand(), PrimeraSalida(1'700'000'001));
  EXPECT_EQ(pPrueba->oSalida.Capturado(), "");
}

TEST(Sembrar, SinEsperaCuandoElRelojYaCambio) {
  const auto pPrueba = std::make_unique<Prueba>(1'700'000'000'900);
  Mundo& m = pPrueba->oMundo;
  Falso& oFalso = pPrueba->oFalso;
  oFalso.iAhora = 1'700'000'003'100;  // setup took more than two seconds
  oFalso.iLecturas = 0;
  pPrueba->Sembrar();
  EXPECT_EQ(m.tReloj, 1'700'000'003);
  EXPECT_TRUE(oFalso.oDormidas.empty());
  EXPECT_EQ(oFalso.iLecturas, 1);
  EXPECT_EQ(quimeral::rand(), PrimeraSalida(1'700'000'003));
}

TEST(Sembrar, SegundosMasAllaDe32Bits) {
  // Past 2^31 seconds (the year 2038) and past 2^32: the second is kept
  // whole and the seed is its low 32 bits.
  struct Caso {
    std::int64_t tInicio;
    std::uint32_t iSemilla;
  };
  for (const Caso& oCaso : {Caso{(std::int64_t{1} << 31) - 1, 0x80000000U}, Caso{k2a32 + 7, 8U},
                            Caso{5 * k2a32 - 1, 0U}}) {
    SCOPED_TRACE(oCaso.tInicio);
    const auto pPrueba = std::make_unique<Prueba>(oCaso.tInicio * 1000 + 400);
    Mundo& m = pPrueba->oMundo;
    EXPECT_EQ(pPrueba->oSemilla.Inicio(), oCaso.tInicio);
    pPrueba->Sembrar();
    EXPECT_EQ(m.tReloj, oCaso.tInicio + 1);
    EXPECT_EQ(quimeral::rand(), PrimeraSalida(oCaso.iSemilla));
  }
}

// The generator's period, as a count of draws.
constexpr std::uint64_t kPeriodo = std::uint64_t{1} << 32;

// Jumping ahead, as setup in blocks does, lands where stepping would.
TEST(Saltar, IgualQueDarLosPasos) {
  for (const std::uint32_t iInicio : {0U, 1U, 3897775U, 0xFFFFFFFFU}) {
    SCOPED_TRACE(iInicio);
    // Every count up to a few thousand, against the process generator.
    srand(iInicio);
    for (std::uint64_t n = 0; n <= 5000; ++n) {
      ASSERT_EQ(Saltar(iInicio, n), EstadoAzar()) << n;
      rand();
    }
    // Counts past the period wrap; splitting a jump changes nothing.
    const std::uint32_t iAntes = Saltar(iInicio, kPeriodo - 1);
    EXPECT_NE(iAntes, iInicio);
    EXPECT_EQ(Saltar(iAntes, 1), iInicio);
    EXPECT_EQ(Saltar(iInicio, kPeriodo), iInicio);
    EXPECT_EQ(Saltar(iInicio, kPeriodo + 7), Saltar(iInicio, 7));
    EXPECT_EQ(Saltar(iInicio, 3 * kPeriodo + 4999), Saltar(iInicio, 4999));
    const std::uint64_t kGrandes[][2] = {{15'000'000, 123'457}, {0x7FFFFFFF, 0x80000001}, {1, 0}};
    for (const auto& n : kGrandes) {
      EXPECT_EQ(Saltar(Saltar(iInicio, n[0]), n[1]), Saltar(iInicio, n[0] + n[1])) << n[0];
    }
  }
  // A long stretch stepped one draw at a time.
  prueba::Secuencia s{42};
  for (int i = 0; i < 15'000'000; ++i) s.Siguiente();
  EXPECT_EQ(Saltar(42, 15'000'000), s.iEstado);
}

TEST(RestoDeAzar, IgualQueDividirParaCadaSorteo) {
  const std::uint32_t kDivisores[] = {1,          2,          3,          7,          10,
                                      50,         4093,       32767,      32768,      32769,
                                      65536,      1'000'003,  0x7FFFFFFF, 0x80000000, 0xFFFFFFFE,
                                      0xFFFFFFFF, 0x9E3779B9, 30000,      200,        6};
  for (const std::uint32_t d : kDivisores) {
    const RestoDeAzar oResto(d);
    for (std::uint32_t n = 0; n < kTopeAzar; ++n) ASSERT_EQ(oResto(n), n % d) << n << " % " << d;
  }
}

}  // namespace
}  // namespace quimeral
