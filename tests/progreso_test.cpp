// The progress line: its rate counts only the runs made by this process,
// and its time left follows what the runs still to make cost.
#include <gtest/gtest.h>

#include "lab/barridos/progreso.h"

namespace quimeral::lab {
namespace {

TEST(Avance, RitmoYTiempoQueQueda) {
  const struct {
    Avance a;
    const char* sTexto;
  } kCasos[] = {
      {{120, 3000, 4, 100, 10}, "runs 120/3000 (4.0%), points 4/100, 12.0 runs/s, elapsed 0:00:10, left 0:04:00"},
      {{0, 10, 0, 2, 0}, "runs 0/10 (0.0%), points 0/2, elapsed 0:00:00"},
      // Resumed with 900 rows in: 100 made in 10 s, so 10 a second, and
      // 2000 left take 200 s.
      {{1000, 3000, 30, 100, 10, 900}, "runs 1000/3000 (33.3%), points 30/100, 10.0 runs/s, elapsed 0:00:10, left 0:03:20"},
      {{900, 3000, 30, 100, 10, 900}, "runs 900/3000 (30.0%), points 30/100, elapsed 0:00:10"},
      // What is left costs nine times what was made: nine times as long.
      {{100, 200, 1, 2, 10, 0, 100, 900}, "runs 100/200 (50.0%), points 1/2, 10.0 runs/s, elapsed 0:00:10, left 0:01:30"},
      // A sweep: no points.
      {{5, 5, 0, 0, 2}, "runs 5/5 (100.0%), 2.5 runs/s, elapsed 0:00:02, left 0:00:00"},
  };
  for (const auto& c : kCasos) EXPECT_EQ(TextoDeAvance(c.a), c.sTexto);
}

}  // namespace
}  // namespace quimeral::lab
