// An experiment's figures against plain computations: the intervals, the
// moments of large values in any order, a point's aggregate row, its exact
// survival curve, rows read back as written, and what a resume compares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "lab/experimentos/agregado.h"
#include "lab/experimentos/curvas.h"
#include "lab/experimentos/estadistica.h"
#include "lab/experimentos/filas.h"
#include "lab/experimentos/manifiesto.h"

namespace quimeral::lab {
namespace {

TEST(Wilson, ComoLaFormula) {
  for (const auto& [x, n] :
       {std::pair{0, 1}, {1, 1}, {0, 3}, {2, 3}, {7, 20}, {50, 100}, {999, 1000}}) {
    SCOPED_TRACE(testing::Message() << x << " de " << n);
    const double p = double(x) / n, z = 1.959963984540054;
    const double c = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double h = z / (1 + z * z / n) * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n));
    const Intervalo w = Wilson(x, n);
    EXPECT_NEAR(w.fBajo, std::max(0.0, c - h), 1e-15);
    EXPECT_NEAR(w.fAlto, std::min(1.0, c + h), 1e-15);
    EXPECT_LE(w.fBajo, p);
    EXPECT_GE(w.fAlto, p);
  }
  // 0 of 3: the upper bound is z^2 / (n + z^2).
  EXPECT_NEAR(Wilson(0, 3).fAlto, 3.841458820694124 / 6.841458820694124, 1e-15);
}

TEST(CuantilT975, ValoresDeTabla) {
  for (const auto& [g, t] : {std::pair{1, 12.706204736174706},
                             {2, 4.302652729749464},
                             {10, 2.2281388519862735},
                             {30, 2.0422724563012373},
                             {1000, 1.9623390808264078}}) {
    EXPECT_NEAR(CuantilT975(g), t, 1e-9) << g;
  }
}

// Mean and sample sd the plain way, two passes in long double.
std::pair<double, double> Llano(const std::vector<std::uint64_t>& v) {
  long double m = 0;
  for (const auto x : v) m += x;
  m /= v.size();
  long double q = 0;
  for (const auto x : v) q += (x - m) * (x - m);
  return {static_cast<double>(m), static_cast<double>(std::sqrt(q / (v.size() - 1)))};
}

TEST(Momentos, ExactosEnCualquierOrden) {
  std::mt19937_64 oAzar(5);
  const std::uint64_t kGrande = std::uint64_t{1} << 33;
  const std::vector<std::vector<std::uint64_t>> kConjuntos = {{3, 3},
                                                              {1, 2, 3, 4},
                                                              {kGrande, kGrande + 1, kGrande + 2},
                                                              {0, kGrande},
                                                              {7, 0, 0, 0, 0, 0, 9, 12}};
  for (std::vector<std::uint64_t> v : kConjuntos) {
    SCOPED_TRACE(testing::Message() << v[0] << ".. (" << v.size() << ")");
    Momentos a;
    for (const auto x : v) a.Anotar(x);
    const auto [m, sd] = Llano(v);
    EXPECT_DOUBLE_EQ(*a.Media(), m);
    EXPECT_NEAR(*a.Desviacion(), sd, 1e-12 * std::max(1.0, sd));
    const double h = CuantilT975(v.size() - 1) * sd / std::sqrt(double(v.size()));
    EXPECT_NEAR(a.IntervaloT()->fBajo, m - h, 1e-9 * std::max(1.0, m));
    EXPECT_NEAR(a.IntervaloT()->fAlto, m + h, 1e-9 * std::max(1.0, m));
    std::shuffle(v.begin(), v.end(), oAzar);
    Momentos b;
    for (const auto x : v) b.Anotar(x);
    EXPECT_EQ(*b.Media(), *a.Media());
    EXPECT_EQ(*b.Desviacion(), *a.Desviacion());
  }
  // Values 2^33 apart by 1: the sd is exactly 1, where sums of squares in
  // doubles lose it.
  Momentos g;
  for (const auto x : {kGrande, kGrande + 1, kGrande + 2}) g.Anotar(x);
  EXPECT_EQ(*g.Desviacion(), 1.0);
  Momentos u;
  u.Anotar(5);
  EXPECT_EQ(*u.Media(), 5.0);
  EXPECT_FALSE(u.Desviacion());
  EXPECT_FALSE(u.IntervaloT());
  EXPECT_FALSE(Momentos().Media());
}

Figuras SoloSemilla(std::uint32_t iSemilla) {
  Figuras f;
  f.iSemilla = iSemilla;
  return f;
}

FilaDeCorrida Bien(std::uint32_t iSemilla, std::uint64_t iArmados, std::uint64_t iInmortales,
                   std::optional<std::uint64_t> oFinal, std::optional<std::uint64_t> oEstable,
                   std::optional<std::uint64_t> oVida) {
  return {2,
          {5, -1},
          EstadoDeCorrida::kBien,
          Figuras{iSemilla, iArmados, iInmortales, oFinal, oEstable, oVida}};
}

std::string Decimal(double f) {
  std::string s;
  AgregarDecimal(s, f);
  return s;
}

TEST(Agregado, FilaComoLaCuentaLlana) {
  const std::vector<FilaDeCorrida> oFilas = {Bien(1, 4, 0, 6, {}, 5), Bien(2, 3, 1, {}, 2, 1),
                                             Bien(3, 5, 0, 9, {}, 8), Bien(4, 0, 0, 0, {}, {})};
  Agregado a;
  for (const FilaDeCorrida& f : oFilas) a.Anotar(f);
  // Never ends: 1 of 4; ends: 6, 9, 0; assembled 12/4; immortal 1/4;
  // longest life over the three that have one: 14/3.
  const Intervalo w = Wilson(1, 4);
  const auto [m, sd] = Llano({6, 9, 0});
  const double h = CuantilT975(2) * sd / std::sqrt(3.0);
  const std::string sEsperada = "2,5,-1,ok,4,0.25," + Decimal(w.fBajo) + "," + Decimal(w.fAlto) +
                                "," + Decimal(m) + "," + Decimal(sd) + "," + Decimal(m - h) + "," +
                                Decimal(m + h) + ",3,0.25," + Decimal(14.0 / 3) + ",3,,\n";
  EXPECT_EQ(a.Fila(2, {5, -1}), sEsperada);
  EXPECT_EQ(CabeceraDeAgregado({"iXmax", "iYmax"}),
            "point,iXmax,iYmax,status,runs,never_end,never_end_low,never_end_high,"
            "ends_after_mean,ends_after_sd,ends_after_low,ends_after_high,assembled_mean,"
            "immortal_mean,longest_life_mean,ends_after_runs,planned_runs,target\n");

  // One run that ends: its mean only; none: no ends_after at all; runs
  // that all end alike: an sd of 0, and no interval of zero width.
  Agregado b;
  b.Anotar(Bien(1, 2, 0, 7, {}, 6));
  EXPECT_EQ(b.Fila(0, {}), "0,ok,1,0,0," + Decimal(Wilson(0, 1).fAlto) + ",7,,,,2,0,6,1,,\n");
  Agregado c;
  c.Anotar(Bien(1, 2, 2, {}, 0, {}));
  EXPECT_EQ(c.Fila(0, {}), "0,ok,1,1," + Decimal(Wilson(1, 1).fBajo) + ",1,,,,,2,2,,0,,\n");
  Agregado d;
  for (std::uint32_t i = 0; i < 30; ++i) d.Anotar(Bien(i, 2, 0, 4, {}, 3));
  EXPECT_EQ(d.Fila(0, {}), "0,ok,30,0,0," + Decimal(Wilson(0, 30).fAlto) + ",4,0,,,2,0,3,30,,\n");
  EXPECT_FALSE(d.Cifras().oBajo);

  // A refused point: no runs, nothing else; runs out of memory count apart.
  Agregado r;
  r.Anotar({7, {0}, EstadoDeCorrida::kRechazada, SoloSemilla(1)});
  EXPECT_EQ(r.Fila(7, {0}), "7,0,refused,0,,,,,,,,,,,,,\n");
  Agregado s;
  s.Anotar({7, {0}, EstadoDeCorrida::kSinMemoria, SoloSemilla(1)});
  s.Anotar(Bien(2, 1, 0, 3, {}, 2));
  EXPECT_TRUE(s.Fila(7, {0}).starts_with("7,0,memory,1,0,")) << s.Fila(7, {0});
}

// A run for the curves: its organisms' last lines (kNunca: never dies).
struct MundoDePrueba {
  std::vector<std::uint64_t> oUltimas;
  Figuras Cifras() const {
    Figuras f;
    f.iArmados = oUltimas.size();
    const bool bEterno = std::count(oUltimas.begin(), oUltimas.end(), kNunca) > 0;
    std::uint64_t iMax = 0;
    bool bMuere = false;
    for (const auto k : oUltimas) {
      if (k != kNunca) {
        iMax = std::max(iMax, k);
        bMuere = true;
      }
    }
    if (bEterno) {
      f.oEstable = bMuere ? iMax + 1 : 0;
    } else {
      f.oFinal = bMuere ? iMax + 1 : 0;
    }
    return f;
  }
  Muertes DeSusMuertes() const {
    Muertes o;
    std::vector<std::uint64_t> v;
    for (const auto k : oUltimas) {
      if (k != kNunca) v.push_back(k);
    }
    std::sort(v.begin(), v.end());
    for (const auto k : v) {
      if (o.empty() || o.back().first != k) o.emplace_back(k, 0);
      ++o.back().second;
    }
    return o;
  }
};

TEST(Curvas, ComoContarLosVivosLineaALinea) {
  const std::vector<MundoDePrueba> oMundos = {
      {{0, 3, 3, 1}}, {{kNunca, 2}}, {{}}, {{5}}, {{1, kNunca, kNunca}}};
  for (const std::optional<std::uint64_t> oTope : {std::optional<std::uint64_t>{}, {2}, {9}}) {
    Curvas c;
    for (const MundoDePrueba& m : oMundos) c.Anotar(m.Cifras(), m.DeSusMuertes());
    EXPECT_EQ(c.Ultima(), 6U);  // the world of one organism ends after line 5
    const std::uint64_t L = oTope.value_or(c.Ultima());
    std::string sEsperado;
    for (std::uint64_t k = 0; k <= L; ++k) {
      std::uint64_t iConVida = 0, iVivos = 0;
      for (const MundoDePrueba& m : oMundos) {
        const auto n = std::count_if(m.oUltimas.begin(), m.oUltimas.end(),
                                     [k](std::uint64_t u) { return u >= k; });
        iVivos += n;
        iConVida += n > 0;
      }
      sEsperado += "4," + std::to_string(k) + "," + Decimal(iConVida / 5.0) + "," +
                   Decimal(iVivos / 5.0) + "\n";
    }
    std::string s;
    c.Escribir(4, L, [&s](std::string_view t) { s += t; });
    EXPECT_EQ(s, sEsperado) << "hasta " << L;
  }
}

TEST(Filas, SeLeenComoSeEscribieron) {
  EXPECT_EQ(CabeceraDeFilas({"iXmax"}),
            "point,iXmax,seed,status,assembled,immortal,ends_after,steady_from,longest_life\n");
  const std::vector<FilaDeCorrida> oFilas = {
      Bien(4294967295, 10, 2, {}, 7, 6),
      Bien(0, 0, 0, 0, {}, {}),
      {3, {5, -1}, EstadoDeCorrida::kRechazada, SoloSemilla(9)},
      {3, {5, -1}, EstadoDeCorrida::kSinMemoria, SoloSemilla(10)}};
  for (const FilaDeCorrida& f : oFilas) {
    std::string s = TextoDeFila(f);
    ASSERT_TRUE(s.ends_with('\n'));
    s.pop_back();
    const std::optional<FilaDeCorrida> g = LeerFila(s, 2);
    ASSERT_TRUE(g) << s;
    EXPECT_EQ(TextoDeFila(*g), TextoDeFila(f));
  }
  EXPECT_EQ(TextoDeFila(oFilas[2]), "3,5,-1,9,refused,,,,,\n");
  EXPECT_EQ(TextoDeFila(oFilas[0]), "2,5,-1,4294967295,ok,10,2,,7,6\n");
  for (const char* s :
       {"2,5,4294967295,ok,10,2,,7,6", "2,5,-1,1,maybe,,,,,", "2,5,-1,1,refused,1,,,,",
        "x,5,-1,1,ok,1,0,,,", "2,5,-1,1,ok,,0,,,", "2,5,-1,4294967296,ok,1,0,,,"}) {
    EXPECT_FALSE(LeerFila(s, 2)) << s;
  }
  EXPECT_EQ(ClavesDeCabecera(CabeceraDeFilas({"iXmax", "iYmax"})),
            (std::vector<std::string>{"iXmax", "iYmax"}));
  EXPECT_EQ(ClavesDeCabecera(CabeceraDeFilas({})), std::vector<std::string>{});
  EXPECT_FALSE(ClavesDeCabecera("seed,assembled,immortal,ends_after,steady_from,longest_life"));
}

TEST(Manifiesto, DiceDondeDifiere) {
  EXPECT_EQ(DiferenciaDeManifiestos("a 1\nb 2\n", "a 1\nb 2\n"), "");
  EXPECT_EQ(DiferenciaDeManifiestos("a 1\nb 2\n", "a 1\nb 3\n"), "'b 2' / 'b 3'");
  EXPECT_EQ(DiferenciaDeManifiestos("a 1\n", "a 1\nc 0\n"), "'' / 'c 0'");
  EXPECT_EQ(SemillaDeManifiesto("x\nseeds 4294967295 replicates 3\n"), 4294967295U);
  EXPECT_FALSE(SemillaDeManifiesto("seeds x replicates 3\n"));
}

}  // namespace
}  // namespace quimeral::lab
