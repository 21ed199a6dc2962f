// What a resume compares in a manifest, and the seed it reads from one.
#include <gtest/gtest.h>

#include "lab/experimentos/manifiesto.h"

namespace quimeral::lab {
namespace {

TEST(Manifiesto, DiceDondeDifiere) {
  EXPECT_EQ(DiferenciaDeManifiestos("a 1\nb 2\n", "a 1\nb 2\n"), "");
  EXPECT_EQ(DiferenciaDeManifiestos("a 1\nb 2\n", "a 1\nb 3\n"), "'b 2' / 'b 3'");
  EXPECT_EQ(DiferenciaDeManifiestos("a 1\n", "a 1\nc 0\n"), "'' / 'c 0'");
  EXPECT_EQ(SemillaDeManifiesto("x\nseeds 4294967295 replicates 3\n"), 4294967295U);
  EXPECT_FALSE(SemillaDeManifiesto("seeds x replicates 3\n"));
}

Diseno Rejilla(std::vector<std::int32_t> a, std::vector<std::int32_t> b) {
  Variacion x, y;
  x.sClave = "iXmax";
  x.oValores = std::move(a);
  y.sClave = "iYmax";
  y.oValores = std::move(b);
  return Diseno::Rejilla({x, y});
}

// A grid is told by its lists: the same lists give the same hash, and
// grids of as many points that differ in a value, its order or where one
// list ends are told apart.
TEST(Manifiesto, LaHuellaDistingueRejillas) {
  const std::string h = HuellaDeDiseno(Rejilla({1, 2}, {3}));
  EXPECT_EQ(HuellaDeDiseno(Rejilla({1, 2}, {3})), h);
  for (const Diseno& d : {Rejilla({2, 1}, {3}), Rejilla({1}, {2, 3}), Rejilla({1, 2}, {4})}) {
    EXPECT_NE(HuellaDeDiseno(d), h);
  }
  EXPECT_NE(HuellaDeDiseno(Diseno::Tabla({"iXmax"}, {1, 2})),
            HuellaDeDiseno(Diseno::Tabla({"iXmax"}, {2, 1})));
}

}  // namespace
}  // namespace quimeral::lab
