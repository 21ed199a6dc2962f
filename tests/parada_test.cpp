// The stops of calls made in one process: a call's own stop leaves the
// others alone, a stop of every call reaches those in flight only, and a
// thread answers only for the call it works for.
#include "common/parada.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

#include "hilos/bandera.h"
#include "hilos/equipo.h"

namespace quimeral {
namespace {

TEST(Parada, LaDeUnaLlamadaNoParaALasOtras) {
  Parada oUna, oOtra;
  EXPECT_EQ(SenalDeParada(), 0);
  {
    const ParadaDelHilo oDelHilo(oUna);
    EXPECT_EQ(SenalDeParada(), 0);
    oUna.Pedir(SIGINT);
    oUna.Pedir(SIGTERM);  // the first stop is the one told
    EXPECT_EQ(SenalDeParada(), SIGINT);
  }
  EXPECT_EQ(SenalDeParada(), 0) << "the thread no longer works for that call";
  EXPECT_EQ(oOtra.Senal(), 0);

  PararLlamadas(SIGTERM);
  EXPECT_EQ(oOtra.Senal(), SIGTERM);
  EXPECT_EQ(oUna.Senal(), SIGINT);
  const Parada oLuego;
  EXPECT_EQ(oLuego.Senal(), 0) << "a call begun after the stop";
}

// Another thread sees the call's stop only when it works for that call.
TEST(Parada, CadaHiloRespondePorSuLlamada) {
  Parada oParada;
  oParada.Pedir(SIGINT);
  Bandera oVista;
  int iConLaLlamada = 0, iSinElla = -1;
  Equipo oEquipo;
  ASSERT_EQ(oEquipo.Empezar(1,
                            [&] {
                              iSinElla = SenalDeParada();
                              const ParadaDelHilo oDelHilo(oParada);
                              iConLaLlamada = SenalDeParada();
                              oVista.Izar();
                            }),
            1U);
  EXPECT_TRUE(oVista.Esperar(std::chrono::seconds(60)));
  oEquipo.Unir();
  EXPECT_EQ(iSinElla, 0);
  EXPECT_EQ(iConLaLlamada, SIGINT);
  EXPECT_FALSE(Bandera().Esperar(std::chrono::milliseconds(1))) << "a flag never raised";
}

}  // namespace
}  // namespace quimeral
