// An experiment's rows read back as they were written, and rows that are
// not rows refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lab/experimentos/filas.h"
#include "tests/filas_prueba.h"

namespace quimeral::lab {
namespace {

using namespace prueba_filas;

TEST(Filas, SeLeenComoSeEscribieron) {
  EXPECT_EQ(CabeceraDeFilas({"iXmax"}),
            "point,iXmax,seed,status,assembled,immortal,ends_after,steady_from,longest_life\n");
  // The first seed is the largest 32-bit value. The second run ends after 0, which must stay
  // distinct from no value: its row is 2,5,-1,0,ok,0,0,0,, with only the last two fields empty.
  const std::vector<FilaDeCorrida> oFilas = {Bien(4294967295, 10, 2, {}, 7, 6),
                                             Bien(0, 0, 0, 0, {}, {}),
                                             {3, {5, -1}, Estado::kRechazado, SoloSemilla(9)},
                                             {3, {5, -1}, Estado::kSinMemoria, SoloSemilla(10)}};
  for (const FilaDeCorrida& f : oFilas) {
    std::string s = TextoDeFila(f);
    ASSERT_TRUE(s.ends_with('\n'));
    s.pop_back();
    // The 2 is the number of key columns, here 5 and -1, which sit between the point and the seed.
    const std::optional<FilaDeCorrida> g = LeerFila(s, 2);
    ASSERT_TRUE(g) << s;
    EXPECT_EQ(TextoDeFila(*g), TextoDeFila(f));
  }
  EXPECT_EQ(TextoDeFila(oFilas[2]), "3,5,-1,9,refused,,,,,\n");
  EXPECT_EQ(TextoDeFila(oFilas[0]), "2,5,-1,4294967295,ok,10,2,,7,6\n");
  // In order: one key short, unknown status, a figure on a refused run, a point that is no number,
  // ok without its assembled count, and a seed one past 32 bits.
  for (const char* s :
       {"2,5,4294967295,ok,10,2,,7,6", "2,5,-1,1,maybe,,,,,", "2,5,-1,1,refused,1,,,,",
        "x,5,-1,1,ok,1,0,,,", "2,5,-1,1,ok,,0,,,", "2,5,-1,4294967296,ok,1,0,,,"}) {
    EXPECT_FALSE(LeerFila(s, 2)) << s;
  }
  EXPECT_EQ(ClavesDeCabecera(CabeceraDeFilas({"iXmax", "iYmax"})),
            (std::vector<std::string>{"iXmax", "iYmax"}));
  // No keys is a valid header giving an empty list, unlike the nullopt below.
  EXPECT_EQ(ClavesDeCabecera(CabeceraDeFilas({})), std::vector<std::string>{});
  EXPECT_FALSE(ClavesDeCabecera("seed,assembled,immortal,ends_after,steady_from,longest_life"));
}

}  // namespace
}  // namespace quimeral::lab
