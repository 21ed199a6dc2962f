// The intervals an experiment reports, at their edges: what rounding may
// not do to them.
#include <gtest/gtest.h>

#include <cstdint>

#include "lab/experimentos/estadistica.h"

namespace quimeral::lab {
namespace {

TEST(Wilson, CeroYUnoExactosYLaParteDentro) {
  for (std::uint64_t n = 1; n <= 200; ++n) {
    for (std::uint64_t k = 0; k <= n; ++k) {
      const Intervalo w = Wilson(k, n);
      const double p = static_cast<double>(k) / static_cast<double>(n);
      ASSERT_LE(w.fBajo, p) << k << " de " << n;
      ASSERT_GE(w.fAlto, p) << k << " de " << n;
      ASSERT_GE(w.fBajo, 0.0) << k << " de " << n;
      ASSERT_LE(w.fAlto, 1.0) << k << " de " << n;
      // Only the edges touch the share: elsewhere the interval has width.
      if (k > 0) {
        ASSERT_LT(w.fBajo, p) << k << " de " << n;
      }
      if (k < n) {
        ASSERT_GT(w.fAlto, p) << k << " de " << n;
      }
    }
    ASSERT_EQ(Wilson(0, n).fBajo, 0.0) << n;
    ASSERT_EQ(Wilson(n, n).fAlto, 1.0) << n;
  }
}

}  // namespace
}  // namespace quimeral::lab
