// A point's aggregate row against the plain count of its runs' rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lab/experimentos/agregado.h"
#include "lab/experimentos/estadistica.h"
#include "tests/filas_prueba.h"

namespace quimeral::lab {
namespace {

using namespace prueba_filas;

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
  r.Anotar({7, {0}, Estado::kRechazado, SoloSemilla(1)});
  EXPECT_EQ(r.Fila(7, {0}), "7,0,refused,0,,,,,,,,,,,,,\n");
  Agregado s;
  s.Anotar({7, {0}, Estado::kSinMemoria, SoloSemilla(1)});
  s.Anotar(Bien(2, 1, 0, 3, {}, 2));
  EXPECT_TRUE(s.Fila(7, {0}).starts_with("7,0,memory,1,0,")) << s.Fila(7, {0});
}

}  // namespace
}  // namespace quimeral::lab
