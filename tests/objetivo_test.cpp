// How many runs a point's pilot calls for under --until-ci and
// --until-ci-share, and what its aggregate then says of the targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lab/experimentos/agregado.h"
#include "lab/experimentos/objetivo.h"

namespace quimeral::lab {
namespace {

Cuentas DeValores(const std::vector<std::uint64_t>& oFinales, std::uint64_t iEternas) {
  Cuentas c;
  for (const std::uint64_t x : oFinales) c.oFinales.Anotar(x);
  c.iEternas = iEternas;
  c.iCorridas = oFinales.size() + iEternas;
  return c;
}

double AnchoT(double fSd, std::uint64_t iGrados, std::uint64_t n) {
  return 2 * CuantilT975(iGrados) * fSd / std::sqrt(static_cast<double>(n));
}

TEST(CorridasPedidas, LasJustasParaElAncho) {
  // 20 runs that all end: n is the fewest with t(19) sd / sqrt(n) at most W / 2.
  std::vector<std::uint64_t> v;
  for (std::uint64_t i = 0; i < 20; ++i) v.push_back(3 + i % 7);
  const Cuentas c = DeValores(v, 0);
  const double s = *c.oFinales.Desviacion();
  for (const double W : {0.3, 1.0, 1.5}) {
    SCOPED_TRACE(W);
    const std::uint64_t n = *CorridasPedidas({W, {}, 1000000}, c);
    EXPECT_LE(AnchoT(s, 19, n), W);
    EXPECT_GT(AnchoT(s, 19, n - 1), W);
  }
  // Wide targets still take the pilot's runs.
  EXPECT_EQ(CorridasPedidas({1000.0, {}, 60}, c), 20U);
  // Half the runs never end: twice as many runs, so that as many end.
  std::vector<std::uint64_t> w(v.begin(), v.begin() + 10);
  const Cuentas m = DeValores(w, 10);
  const double sm = *m.oFinales.Desviacion();
  const std::uint64_t n = *CorridasPedidas({0.5, {}, 1000000}, m);
  EXPECT_LE(AnchoT(sm, 9, n / 2), 0.5);
  EXPECT_GT(AnchoT(sm, 9, n / 2 - 1), 0.5);
}

TEST(CorridasPedidas, LaParteQueNuncaAcaba) {
  // Half never end: the fewest runs whose Wilson interval at 1/2 is V wide.
  for (const double V : {0.05, 0.1, 0.3}) {
    SCOPED_TRACE(V);
    const std::uint64_t n = *CorridasPedidas({{}, V, 1000000}, DeValores({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10));
    const auto Ancho = [](double k, double n) {
      const double z = kZ95, p = k / n;
      return 2 * z / (1 + z * z / n) * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n));
    };
    EXPECT_LE(Ancho(n / 2.0, n), V * (1 + 1e-12));
    EXPECT_GT(Ancho((n - 1) / 2.0, n - 1), V);
  }
  // A pilot where none, or all, never end still asks for more than itself.
  EXPECT_GT(*CorridasPedidas({{}, 0.1, 1000}, DeValores({}, 20)), 20U);
  EXPECT_GT(*CorridasPedidas({{}, 0.1, 1000}, DeValores(std::vector<std::uint64_t>(20, 4), 0)),
            20U);
}

TEST(CorridasPedidas, SinBaseNoPlanea) {
  const Objetivo o{1.0, {}, 100};
  for (const Cuentas& c : {DeValores({3, 4, 5, 6}, 16),  // fewer than the floor end
                           DeValores(std::vector<std::uint64_t>(20, 5), 0),  // all alike
                           DeValores({}, 20), Cuentas{}}) {
    EXPECT_FALSE(CorridasPedidas(o, c)) << c.iCorridas << " " << c.oFinales.Cuantos();
  }
  // With the share as the only target, ends_after's spread does not matter.
  EXPECT_TRUE(CorridasPedidas({{}, 0.2, 100}, DeValores(std::vector<std::uint64_t>(20, 5), 0)));
}

TEST(Meta, CumplidaAlTopeOFallida) {
  std::vector<std::uint64_t> v;
  for (std::uint64_t i = 0; i < 400; ++i) v.push_back(i % 9);
  const Cuentas oMuchas = DeValores(v, 0);
  const Cuentas oPocas = DeValores({0, 8, 1, 7, 2, 6}, 0);
  const Cuentas oIguales = DeValores(std::vector<std::uint64_t>(30, 4), 0);
  const struct {
    Objetivo o;
    std::optional<std::uint64_t> oPedidas;
    const Cuentas* c;
    const char* sMeta;
  } kCasos[] = {
      {{1.0, {}, 400}, 400, &oMuchas, "met"},
      {{1.0, 0.5, 400}, 400, &oMuchas, "met"},
      {{1.0, 0.001, 420}, 400, &oMuchas, "missed"},  // the share's interval is wider
      {{1.0, 0.001, 420}, 401, &oMuchas, "cap"},     // more than K less the pilot
      {{1.0, {}, 46}, 26, &oPocas, "missed"},
      {{1.0, {}, 46}, 90, &oPocas, "cap"},
      {{1.0, {}, 50}, std::nullopt, &oIguales, "cap"},  // no interval of zero width
  };
  for (const auto& k : kCasos) {
    EXPECT_EQ(Meta(k.o, k.oPedidas, *k.c), k.sMeta) << k.sMeta;
  }
}

FilaDeCorrida Acaba(std::uint32_t iSemilla, std::optional<std::uint64_t> oFinal) {
  Figuras f;
  f.iSemilla = iSemilla;
  f.iArmados = 5;
  f.oFinal = oFinal;
  if (!oFinal) f.oEstable = 1;
  return {0, {}, Estado::kTerminado, f};
}

std::vector<std::string> Campos(const std::string& s) {
  std::vector<std::string> o(1);
  for (const char c : s) {
    if (c == ',') {
      o.emplace_back();
    } else if (c != '\n') {
      o.back() += c;
    }
  }
  return o;
}

// The pilot's rows plan; the figures are those of the rows after them.
TEST(Agregado, ElPilotoSonLasPrimerasFilas) {
  const Objetivo o{1.0, 0.2, 200};
  Agregado a(o);
  Cuentas oPiloto;
  for (std::uint32_t i = 0; i < kPiloto; ++i) {
    const std::optional<std::uint64_t> oFinal =
        i % 4 == 0 ? std::nullopt : std::optional<std::uint64_t>(2 + i % 5);
    a.Anotar(Acaba(i, oFinal));
    ++oPiloto.iCorridas;
    if (oFinal) {
      oPiloto.oFinales.Anotar(*oFinal);
    } else {
      ++oPiloto.iEternas;
    }
  }
  const std::optional<std::uint64_t> oPedidas = CorridasPedidas(o, oPiloto);
  ASSERT_TRUE(oPedidas);
  // Before any later row: no figures, the plan.
  EXPECT_EQ(a.Fila(0, {}), "0,ok,0" + std::string(12, ',') + std::to_string(*oPedidas) + ",\n");
  // Later rows, however unlike the pilot's, make the figures, not the plan.
  Cuentas oDespues;
  Agregado b;
  for (std::uint32_t i = kPiloto; i < 200; ++i) {
    a.Anotar(Acaba(i, 40 + i % 3));
    b.Anotar(Acaba(i, 40 + i % 3));
    ++oDespues.iCorridas;
    oDespues.oFinales.Anotar(40 + i % 3);
  }
  EXPECT_EQ(a.Pedidas(), oPedidas);
  const std::vector<std::string> g = Campos(a.Fila(0, {}));
  ASSERT_EQ(g.size(), 16U);
  const std::vector<std::string> h = Campos(b.Fila(0, {}));
  for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(g[i], h[i]) << i;  // as without the pilot
  EXPECT_EQ(g[13], "180");  // ends_after_runs
  EXPECT_EQ(g[14], std::to_string(*oPedidas));
  EXPECT_EQ(g[15], Meta(o, oPedidas, oDespues));
  // Without a target the last two are empty.
  EXPECT_TRUE(b.Fila(0, {}).ends_with(",180,,\n")) << b.Fila(0, {});
}

}  // namespace
}  // namespace quimeral::lab
