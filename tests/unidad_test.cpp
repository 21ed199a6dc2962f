// A unit coordinate becomes a key's integer exactly, whatever a double
// would have rounded to, and the top of the cube lands on the range's top.
#include "sensibilidad/unidad.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quimeral::sensibilidad {
namespace {

constexpr std::uint64_t k2a53 = std::uint64_t{1} << 53;
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct CasoDeUnidad {
  Fraccion u;
  std::int32_t iDesde, iHasta, iEsperado;
};

const CasoDeUnidad kCasos[] = {
    {{0, 1}, 5, 9, 5},
    {{1, 1}, 5, 9, 9},  // u = 1 is capped at the top
    {{1, 5}, 0, 4, 1},  // an equal share each
    {{4, 5}, 0, 4, 4},
    {{7, 10}, 0, 89, 63},  // 0.7 * 90 is 62.99999999999999 in doubles
    {{2, 3}, 10, 40, 30},  // Morris's levels on a range of 3m + 1 integers
    {{k2a53 - 1, k2a53}, kMin, kMax, kMax},
    {{k2a53 / 2, k2a53}, kMin, kMax, 0},
    {{1, k2a53}, kMin, kMax, kMin},  // 2^32 / 2^53 of a step is still the bottom
    {{3, 4}, -7, -7, -7},
};

TEST(EnteroDeUnidad, CadaFraccionDaSuEntero) {
  for (const CasoDeUnidad& c : kCasos) {
    EXPECT_EQ(EnteroDeUnidad(c.u, c.iDesde, c.iHasta), c.iEsperado)
        << c.u.iNumerador << "/" << c.u.iDenominador << " on " << c.iDesde << ":" << c.iHasta;
  }
}

}  // namespace
}  // namespace quimeral::sensibilidad
