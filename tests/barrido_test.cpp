// Shards of a sweep: T shards together take every seed of the sweep once, in
// order, in shares that differ by one seed at most.
#include "lab/barridos/barrido.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace quimeral::lab {
namespace {

constexpr std::uint64_t kUltimaSemilla = 4294967295;

struct Barrido {
  std::uint64_t iDesde, iReplicas, iFragmentos;
};

const Barrido kBarridos[] = {
    {0, 1, 1},
    {0, 1, 3},  // more shards than seeds: some are empty
    {5, 10, 3},
    {7, 9, 3},
    {0, 100, 7},
    {1, 1000, 1000},
    {kUltimaSemilla, 1, 2},
    {kUltimaSemilla - 999, 1000, 17},
    {0, kUltimaSemilla + 1, 3},  // every seed there is
    {0, kUltimaSemilla + 1, kMaxFragmentos},
    {kUltimaSemilla - 4, 5, kMaxFragmentos},
};

TEST(SemillasDelFragmento, CubrenElBarridoUnaVezEnOrden) {
  for (const Barrido& b : kBarridos) {
    SCOPED_TRACE(testing::Message()
                 << b.iReplicas << " semillas desde " << b.iDesde << " en " << b.iFragmentos);
    // Every shard when there are few; else runs of shards at the start, in
    // the middle and at the end, neighbours within a run meeting.
    const std::uint64_t T = b.iFragmentos;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> oTramos = {{0, T}};
    if (T > 2000) oTramos = {{0, 5}, {T / 2 - 2, T / 2 + 3}, {T - 5, T}};
    const std::uint64_t iBase = b.iReplicas / T;
    std::uint64_t iTotal = 0;
    std::uint64_t iSiguiente = b.iDesde;
    for (const auto& [iPrimero, iFin] : oTramos) {
      for (std::uint64_t i = iPrimero; i < iFin; ++i) {
        const Semillas s = SemillasDelFragmento(b.iDesde, b.iReplicas, {i, T});
        if (i > iPrimero || i == 0) {
          ASSERT_EQ(s.iPrimera, iSiguiente) << "fragmento " << i;
        }
        EXPECT_TRUE(s.iCuantas == iBase || s.iCuantas == iBase + 1) << "fragmento " << i;
        EXPECT_LE(s.iPrimera + s.iCuantas, b.iDesde + b.iReplicas) << "fragmento " << i;
        iSiguiente = s.iPrimera + s.iCuantas;
        iTotal += s.iCuantas;
      }
    }
    EXPECT_EQ(iSiguiente, b.iDesde + b.iReplicas);
    if (T <= 2000) {
      EXPECT_EQ(iTotal, b.iReplicas);
    }
  }
}

}  // namespace
}  // namespace quimeral::lab
