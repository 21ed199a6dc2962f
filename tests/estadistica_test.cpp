// The intervals against their formulas and tables, at their edges (what
// rounding may not do to them), and the moments of large values exact in
// any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "lab/experimentos/estadistica.h"
#include "tests/filas_prueba.h"

namespace quimeral::lab {
namespace {

using namespace prueba_filas;

// Recomputes the centre c and half-width h of the Wilson score interval on its own and compares
// both bounds, with shares at the edges (0 of 1, 1 of 1) and inside.
TEST(Wilson, ComoLaFormula) {
  for (const auto& [x, n] :
       {std::pair{0, 1}, {1, 1}, {0, 3}, {2, 3}, {7, 20}, {50, 100}, {999, 1000}}) {
    SCOPED_TRACE(testing::Message() << x << " de " << n);
    // z is the normal 0.975 quantile, so the interval is the two-sided 95% one.
    const double p = double(x) / n, z = 1.959963984540054;
    const double c = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double h = z / (1 + z * z / n) * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n));
    const Intervalo w = Wilson(x, n);
    // At x = 0, c and h are equal on paper, but rounding can leave c - h a hair below 0; the clamp
    // keeps the expected bound a share, as min does at x = n.
    EXPECT_NEAR(w.fBajo, std::max(0.0, c - h), 1e-15);
    EXPECT_NEAR(w.fAlto, std::min(1.0, c + h), 1e-15);
    EXPECT_LE(w.fBajo, p);
    EXPECT_GE(w.fAlto, p);
  }
  // 0 of 3: the upper bound is z^2 / (n + z^2).
  EXPECT_NEAR(Wilson(0, 3).fAlto, 3.841458820694124 / 6.841458820694124, 1e-15);
}

// The argument is the degrees of freedom, not the sample size; the values fall towards the normal
// 1.96 as it grows.
TEST(CuantilT975, ValoresDeTabla) {
  for (const auto& [g, t] : {std::pair{1, 12.706204736174706},
                             {2, 4.302652729749464},
                             {10, 2.2281388519862735},
                             {30, 2.0422724563012373},
                             {1000, 1.9623390808264078}}) {
    EXPECT_NEAR(CuantilT975(g), t, 1e-9) << g;
  }
}

TEST(Momentos, ExactosEnCualquierOrden) {
  std::mt19937_64 oAzar(5);
  // The square of 2^33 is 2^66, beyond 64-bit integers, and neighbouring values' squares differ by
  // less than a double can resolve.
  const std::uint64_t kGrande = std::uint64_t{1} << 33;
  const std::vector<std::vector<std::uint64_t>> kConjuntos = {{3, 3},
                                                              {1, 2, 3, 4},
                                                              {kGrande, kGrande + 1, kGrande + 2},
                                                              {0, kGrande},
                                                              {7, 0, 0, 0, 0, 0, 9, 12}};
  // Taken by copy, because the shuffle below reorders v.
  for (std::vector<std::uint64_t> v : kConjuntos) {
    SCOPED_TRACE(testing::Message() << v[0] << ".. (" << v.size() << ")");
    Momentos a;
    for (const auto x : v) a.Anotar(x);
    const auto [m, sd] = Llano(v);
    EXPECT_DOUBLE_EQ(*a.Media(), m);
    EXPECT_NEAR(*a.Desviacion(), sd, 1e-12 * std::max(1.0, sd));
    // Each set has at least two values, so the degrees of freedom start at 1. For 1, 2, 3, 4:
    // 3.182 * 1.291 / 2 = 2.054 around the mean 2.5.
    const double h = CuantilT975(v.size() - 1) * sd / std::sqrt(double(v.size()));
    // The lower bound is not cut at 0: for 0 and 2^33 it is far below.
    EXPECT_NEAR(a.IntervaloT()->fBajo, m - h, 1e-9 * std::max(1.0, m));
    EXPECT_NEAR(a.IntervaloT()->fAlto, m + h, 1e-9 * std::max(1.0, m));
    std::shuffle(v.begin(), v.end(), oAzar);
    Momentos b;
    for (const auto x : v) b.Anotar(x);
    // Compared with ==, unlike the checks against Llano: order may not change even the last bit.
    EXPECT_EQ(*b.Media(), *a.Media());
    EXPECT_EQ(*b.Desviacion(), *a.Desviacion());
  }
  // Values 2^33 apart by 1: the sd is exactly 1, where sums of squares in
  // doubles lose it.
  Momentos g;
  for (const auto x : {kGrande, kGrande + 1, kGrande + 2}) g.Anotar(x);
  EXPECT_EQ(*g.Desviacion(), 1.0);
  Momentos u;
  // One value has a mean, but no spread to estimate: n - 1 is 0.
  u.Anotar(5);
  EXPECT_EQ(*u.Media(), 5.0);
  EXPECT_FALSE(u.Desviacion());
  EXPECT_FALSE(u.IntervaloT());
  EXPECT_FALSE(Momentos().Media());
}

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
    // Exact zero and one, with no tolerance for a rounding residue.
    ASSERT_EQ(Wilson(0, n).fBajo, 0.0) << n;
    ASSERT_EQ(Wilson(n, n).fAlto, 1.0) << n;
  }
}

}  // namespace
}  // namespace quimeral::lab
