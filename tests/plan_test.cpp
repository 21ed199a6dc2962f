// The running of an experiment's runs: each handed over in order, the
// experiment stopped at a run whose status no row can hold, and the largest
// world its threads must leave room for.
#include "lab/experimentos/plan.h"

#include <gtest/gtest.h>

#include "lab/experimentos/presupuesto.h"
#include "settings/configuracion.h"
#include "sim/memoria.h"

#include <algorithm>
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

// A plan over the keys iTotalOrg and iTotalMat of the example world, whose
// points are oValores (a row a point) or a grid of those lists.
Plan PlanDe(Diseno d, std::uint64_t iDesde, std::uint64_t iHasta) {
  Plan p;
  LeerArchivoConfiguracion(QUIMERAL_EJEMPLOS "/Quimeral.ini", p.oBase);
  p.oDiseno = std::move(d);
  for (const std::string& c : p.oDiseno.Claves()) p.piCampos.push_back(IndiceClave(c));
  p.iDesde = iDesde;
  p.iHasta = iHasta;
  return p;
}

std::uint64_t MundoDe(const Plan& p, std::uint64_t iPunto) {
  return MemoriaDeLosAjustes(p.ConfigDe(iPunto));
}

// What the threads are cut to: never less than the world of a point that
// fits beside its thread (the other threads would take its room), never a
// world that does not fit, and only this shard's points count.
TEST(MayorMundoQueCabe, ElDeLosPuntosQueCaben) {
  const std::vector<std::string> sClaves = {"iTotalOrg", "iTotalMat"};
  // The largest of each key at different points.
  const Diseno oTabla = Diseno::Tabla(sClaves, {1000, 4000000, 900000, 2000, 10, 10});
  Variacion oOrg{"iTotalOrg", {900000, 10, 1000}};
  Variacion oMat{"iTotalMat", {2000, 4000000}};
  const Diseno oRejilla = Diseno::Rejilla({oOrg, oMat});
  for (const Diseno& d : {oTabla, oRejilla}) {
    SCOPED_TRACE(d.Listas().empty() ? "table" : "grid");
    const Plan p = PlanDe(d, 0, d.Puntos());
    std::uint64_t iMayor = 0;
    for (std::uint64_t i = 0; i < d.Puntos(); ++i) iMayor = std::max(iMayor, MundoDe(p, i));
    // Room for every world: none is larger than what is returned.
    const Presupuesto oHolgado(std::uint64_t{1} << 40);
    EXPECT_GE(MayorMundoQueCabe(p, oHolgado), iMayor);
    EXPECT_LE(MayorMundoQueCabe(p, oHolgado), *oHolgado.Mayor());
    // Room for all but the largest: the largest of the others, exactly.
    std::uint64_t iSegundo = 0;
    for (std::uint64_t i = 0; i < d.Puntos(); ++i) {
      if (MundoDe(p, i) < iMayor) iSegundo = std::max(iSegundo, MundoDe(p, i));
    }
    ASSERT_LT(iSegundo, iMayor);
    const Presupuesto oJusto(iSegundo + kMemoriaPorHilo);
    EXPECT_EQ(MayorMundoQueCabe(p, oJusto), iSegundo);
    // Room for none.
    EXPECT_EQ(MayorMundoQueCabe(p, Presupuesto(kMemoriaPorHilo - 1)), 0U);
  }
  // A shard of the table's last point, with its two runs: the small world.
  Plan p = PlanDe(oTabla, 0, 0);
  p.iReplicas = 2;
  p.iDesde = 4;
  p.iHasta = 6;
  EXPECT_EQ(MayorMundoQueCabe(p, Presupuesto(MundoDe(p, 1) + kMemoriaPorHilo)), MundoDe(p, 2));
}

}  // namespace
}  // namespace quimeral::lab
