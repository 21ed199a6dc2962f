// The running of an experiment's runs: each handed over in order, and the
// experiment stopped at a run whose status no row can hold.
#include "lab/experimentos/plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quimeral::lab {
namespace {

TEST(Recorrer, UnaCorridaSinFilaDetieneElExperimentoConSuEstado) {
  struct Caso {
    Estado eEstado;
    bool bTieneFila;
  };
  const std::vector<std::string> sMotivos = {"por que"};
  for (const Caso c :
       {Caso{Estado::kRechazado, true}, Caso{Estado::kSinMemoria, true},
        Caso{Estado::kArchivoIlegible, false}, Caso{Estado::kSalidaFallida, false}}) {
    for (const std::size_t iHilos : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "status " << Codigo(c.eEstado) << ", " << iHilos);
      const auto Hacer = [&](std::uint64_t i) {
        Corrida x;
        if (i == 1) {
          x.eEstado = c.eEstado;
          x.sMotivos = sMotivos;
        }
        return x;
      };
      std::vector<std::uint64_t> oTomadas;
      std::vector<Estado> oEstados;
      const auto Tomar = [&](std::uint64_t i, const Corrida& x) {
        oTomadas.push_back(i);
        oEstados.push_back(x.eEstado);
        return Resultado{};
      };
      const Resultado r = Recorrer(4, iHilos, Hacer, Tomar);
      if (c.bTieneFila) {
        EXPECT_TRUE(r.Bien());
        EXPECT_EQ(oTomadas, (std::vector<std::uint64_t>{0, 1, 2, 3}));
        EXPECT_EQ(oEstados[1], c.eEstado);
      } else {
        EXPECT_EQ(r.eEstado, c.eEstado);
        EXPECT_EQ(r.sMotivos, sMotivos);
        EXPECT_EQ(oTomadas, (std::vector<std::uint64_t>{0}));
      }
    }
  }
}

}  // namespace
}  // namespace quimeral::lab
