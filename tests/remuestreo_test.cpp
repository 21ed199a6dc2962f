// The bootstrap's percentile interval: the 2.5 % and 97.5 % quantiles,
// between the two nearest of the sorted statistics.
#include "sensibilidad/remuestreo.h"

#include <gtest/gtest.h>

#include <vector>

namespace quimeral::sensibilidad {
namespace {

TEST(Percentil95, InterpolaEntreLosVecinosOrdenados) {
  std::vector<double> oOrden(100);
  for (int i = 0; i < 100; ++i) oOrden[(i * 37) % 100] = i;  // 0 to 99 out of order
  const Intervalo o = Percentil95(oOrden);
  EXPECT_DOUBLE_EQ(o.fBajo, 2.475);   // rank 0.025 * 99
  EXPECT_DOUBLE_EQ(o.fAlto, 96.525);  // rank 0.975 * 99
  std::vector<double> oUno = {4.5};
  const Intervalo u = Percentil95(oUno);
  EXPECT_EQ(u.fBajo, 4.5);
  EXPECT_EQ(u.fAlto, 4.5);
}

}  // namespace
}  // namespace quimeral::sensibilidad
