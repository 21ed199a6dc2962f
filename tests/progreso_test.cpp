// An experiment's progress as one line.
#include <gtest/gtest.h>

#include "lab/experimentos/progreso.h"

namespace quimeral::lab {
namespace {

TEST(Avance, UnaLinea) {
  EXPECT_EQ(TextoDeAvance({120, 3000, 4, 100, 10}),
            "runs 120/3000 (4.0%), points 4/100, 12.0 runs/s, elapsed 0:00:10, left 0:04:00");
  EXPECT_EQ(TextoDeAvance({0, 10, 0, 2, 0}), "runs 0/10 (0.0%), points 0/2, elapsed 0:00:00");
}

}  // namespace
}  // namespace quimeral::lab
