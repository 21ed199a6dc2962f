// Morris's trajectories and their elementary effects: each step moves one
// key by the jump and stays in the cube; a linear function has the same
// effect in every trajectory, and only interacting keys spread.
#include "sensibilidad/morris.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "sensibilidad/efectos_morris.h"

namespace quimeral::sensibilidad {
namespace {

PlanMorris Plan(std::size_t k, std::uint64_t r, std::uint32_t iNiveles, std::uint64_t iSemilla) {
  std::string sError;
  const auto o = PlanMorris::Crear(k, r, iNiveles, iSemilla, sError);
  if (!o) throw std::runtime_error(sError);
  return *o;
}

TEST(PlanMorris, CadaPasoMueveUnaClaveUnSalto) {
  for (const std::uint32_t iNiveles : {2u, 4u, 10u}) {
    SCOPED_TRACE(iNiveles);
    const PlanMorris oPlan = Plan(5, 30, iNiveles, 7);
    std::set<std::uint64_t> oInicios;
    for (std::uint64_t r = 0; r < oPlan.Trayectorias(); ++r) {
      std::set<std::size_t> oMovidas;
      for (std::size_t m = 1; m <= 5; ++m) {
        const std::uint64_t p = r * 6 + m;
        const std::size_t iClave = oPlan.ClaveDelPaso(r, m);
        oMovidas.insert(iClave);
        for (std::size_t i = 0; i < 5; ++i) {
          const Fraccion a = oPlan.Coordenada(p - 1, i), d = oPlan.Coordenada(p, i);
          ASSERT_EQ(a.iDenominador, iNiveles - 1);
          ASSERT_LE(d.iNumerador, iNiveles - 1);
          const std::int64_t iCambio =
              static_cast<std::int64_t>(d.iNumerador) - static_cast<std::int64_t>(a.iNumerador);
          const std::int64_t iSalto = oPlan.Sube(r, m) ? iNiveles / 2 : -std::int64_t{iNiveles / 2};
          EXPECT_EQ(iCambio, i == iClave ? iSalto : 0) << "trajectory " << r << " step " << m;
        }
      }
      EXPECT_EQ(oMovidas.size(), 5u);
      oInicios.insert(oPlan.Coordenada(r * 6, 0).iNumerador);
    }
    // The starting levels reach every level of the grid.
    EXPECT_EQ(oInicios.size(), iNiveles);
  }
}

TEST(PlanMorris, RechazaNivelesSinSaltoEnLaRejilla) {
  std::string sError;
  for (const std::uint32_t iNiveles : {0u, 1u, 3u, 7u, kMaxNiveles + 2}) {
    EXPECT_FALSE(PlanMorris::Crear(3, 4, iNiveles, 0, sError)) << iNiveles;
    EXPECT_NE(sError.find(std::to_string(iNiveles)), std::string::npos) << sError;
  }
  EXPECT_FALSE(PlanMorris::Crear(0, 4, 4, 0, sError));
  EXPECT_FALSE(PlanMorris::Crear(3, 0, 4, 0, sError));
}

// Responses of a function of the keys' integers, each key on LO:HI.
Respuestas Evaluar(const PlanMorris& oPlan, std::int32_t iDesde, std::int32_t iHasta,
                   const std::function<double(const std::vector<double>&)>& f) {
  Respuestas o;
  std::vector<double> x(oPlan.Claves());
  for (std::uint64_t p = 0; p < oPlan.Puntos(); ++p) {
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] = EnteroDeUnidad(oPlan.Coordenada(p, i), iDesde, iHasta);
    }
    o.push_back(f(x));
  }
  return o;
}

TEST(EstimarMorris, UnaFuncionLinealTieneSuPendienteEnCadaTrayectoria) {
  // Four levels on 10:40 are 10, 20, 30, 40; the slope over the unit range
  // is c times the 30 the range spans.
  const std::vector<double> c = {3, -2, 0, 0.5};
  const PlanMorris oPlan = Plan(4, 25, 4, 11);
  Respuestas f = Evaluar(oPlan, 10, 40, [&c](const std::vector<double>& x) {
    return c[0] * x[0] + c[1] * x[1] + c[2] * x[2] + c[3] * x[3];
  });
  f[5 * 3 + 2].reset();  // trajectory 3 is left out
  const EstimacionMorris o = EstimarMorris(oPlan, f, 200, GeneradorDeDiseno(1));
  ASSERT_EQ(o.eCalidad, Calidad::kBien);
  EXPECT_EQ(o.iUsadas, 24u);
  EXPECT_EQ(o.iOmitidas, 1u);
  for (std::size_t i = 0; i < c.size(); ++i) {
    EXPECT_EQ(o.oClaves[i].fMu, c[i] * 30) << i;
    EXPECT_EQ(o.oClaves[i].fMuEstrella, std::fabs(c[i]) * 30) << i;
    EXPECT_EQ(o.oClaves[i].fSigma, 0) << i;
    ASSERT_TRUE(o.oClaves[i].oMuEstrella);
    EXPECT_EQ(o.oClaves[i].oMuEstrella->fBajo, std::fabs(c[i]) * 30);
    EXPECT_EQ(o.oClaves[i].oMuEstrella->fAlto, std::fabs(c[i]) * 30);
  }
}

TEST(EstimarMorris, SoloLasClavesQueInteractuanSeDispersan) {
  const PlanMorris oPlan = Plan(5, 40, 6, 2);
  const Respuestas f = Evaluar(oPlan, 0, 5, [](const std::vector<double>& x) {
    return 2 * x[0] - x[1] + x[2] * x[4] + 4 * x[3];
  });
  const EstimacionMorris o = EstimarMorris(oPlan, f, 500, GeneradorDeDiseno(3));
  ASSERT_EQ(o.eCalidad, Calidad::kBien);
  for (std::size_t i = 0; i < 5; ++i) {
    const EfectoMorris& e = o.oClaves[i];
    if (i == 2 || i == 4) {
      EXPECT_GT(e.fSigma, 0) << i;
    } else {
      EXPECT_EQ(e.fSigma, 0) << i;
    }
    ASSERT_TRUE(e.oMuEstrella);
    EXPECT_LE(e.oMuEstrella->fBajo, e.fMuEstrella) << i;
    EXPECT_GE(e.oMuEstrella->fAlto, e.fMuEstrella) << i;
  }
  // x2 * x4 over 0:5 with the other at 0 to 5: the effect of x2 is x4 * 5,
  // 12.5 on average over x4's levels.
  EXPECT_NEAR(o.oClaves[2].fMuEstrella, 12.5, 3);
  EXPECT_LT(o.oClaves[2].oMuEstrella->fBajo, o.oClaves[2].oMuEstrella->fAlto);
}

TEST(EstimarMorris, UnaTrayectoriaNoBasta) {
  const PlanMorris oPlan = Plan(3, 3, 4, 0);
  Respuestas f = Evaluar(oPlan, 0, 3, [](const std::vector<double>& x) { return x[0]; });
  f[0].reset();
  f[4 + 3].reset();
  const EstimacionMorris o = EstimarMorris(oPlan, f, 10, GeneradorDeDiseno(0));
  EXPECT_EQ(o.eCalidad, Calidad::kPocasFilas);
  EXPECT_EQ(o.iUsadas, 1u);
  EXPECT_TRUE(o.oClaves.empty());
}

}  // namespace
}  // namespace quimeral::sensibilidad
