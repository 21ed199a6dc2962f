// An organism's fate from its start, its band and its change per cycle: the
// last line that lists it and its stability after any number of cycles, at
// the band's edges and the ends of the 32-bit range.
#include "sim/destinos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quimeral {
namespace {

constexpr std::int64_t kMinimo = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaximo = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t k2a32 = std::uint64_t{1} << 32;

struct Caso {
  std::int32_t iEstabilidad, iTolMin, iTolMax;
  std::int64_t iCambio;
  std::uint64_t iUltima;
};

// A change is a sum of one sign per material: at most 2^31 - 1 of them.
const Caso kCasos[] = {
    {5, 0, 10, 0, kNunca},
    {kMinimo, kMinimo, kMaximo, 0, kNunca},
    {5, 0, 10, 3, 1},
    {5, 0, 10, -3, 1},
    {5, 0, 10, 5, 1},   // ends a cycle on the upper bound
    {5, 0, 10, -5, 1},  // and on the lower one
    {5, 0, 10, 6, 0},
    {4, 4, 4, 1, 0},
    {4, 4, 4, -1, 0},
    {0, -1, 1, 2, 0},
    {-1, -1, 1, 2, 1},
    {0, kMinimo, kMaximo, 1, kMaximo},
    {0, kMinimo, kMaximo, -1, -kMinimo},
    {kMaximo, kMinimo, kMaximo, 1, 0},
    {kMinimo, kMinimo, kMaximo, -1, 0},
    {kMinimo, kMinimo, kMaximo, 1, k2a32 - 1},
    {kMaximo, kMinimo, kMaximo, -1, k2a32 - 1},
    {kMinimo, kMinimo, kMaximo, kMaximo, 2},
    {kMaximo, kMinimo, kMaximo, -kMaximo, 2},
    {kMaximo, kMinimo, kMaximo, kMinimo, 1},
    {kMaximo - 1, kMaximo - 2, kMaximo, 1, 1},
    {kMinimo + 1, kMinimo, kMinimo + 2, -1, 1},
};

TEST(Destinos, UltimaLineaYEstabilidad) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(testing::Message() << c.iEstabilidad << " en " << c.iTolMin << ".." << c.iTolMax
                                    << " cambio " << c.iCambio);
    const std::uint64_t iUltima = UltimaLinea(c.iEstabilidad, c.iTolMin, c.iTolMax, c.iCambio);
    EXPECT_EQ(iUltima, c.iUltima);
    const Destino d{7, c.iEstabilidad, c.iCambio, iUltima};
    EXPECT_EQ(d.EstabilidadTras(0), c.iEstabilidad);
    EXPECT_TRUE(d.VivoEn(0));
    if (c.iUltima == kNunca) {
      for (const std::uint64_t k : {std::uint64_t{1}, k2a32, kNunca - 1, kNunca}) {
        EXPECT_TRUE(d.VivoEn(k));
        EXPECT_EQ(d.EstabilidadTras(k), c.iEstabilidad);
      }
      continue;
    }
    // Inside the band on its last line, outside it one cycle later, and
    // there for ever after.
    const std::int64_t iUltimaEstabilidad =
        c.iEstabilidad + static_cast<std::int64_t>(c.iUltima) * c.iCambio;
    const std::int64_t iMuerta = iUltimaEstabilidad + c.iCambio;
    EXPECT_TRUE(d.VivoEn(c.iUltima));
    EXPECT_EQ(d.EstabilidadTras(c.iUltima), iUltimaEstabilidad);
    EXPECT_GE(iUltimaEstabilidad, c.iTolMin);
    EXPECT_LE(iUltimaEstabilidad, c.iTolMax);
    EXPECT_TRUE(iMuerta < c.iTolMin || iMuerta > c.iTolMax) << iMuerta;
    for (const std::uint64_t k : {c.iUltima + 1, c.iUltima + 2, k2a32 + 1, kNunca - 1, kNunca}) {
      EXPECT_FALSE(d.VivoEn(k)) << k;
      EXPECT_EQ(d.EstabilidadTras(k), iMuerta) << k;
    }
  }
}

}  // namespace
}  // namespace quimeral
