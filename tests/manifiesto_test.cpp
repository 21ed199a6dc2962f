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

}  // namespace
}  // namespace quimeral::lab
