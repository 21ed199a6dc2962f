// The survival curves, exact: the worlds and organisms alive at each line,
// counted the plain way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lab/experimentos/curvas.h"
#include "sim/destino.h"
#include "tests/filas_prueba.h"

namespace quimeral::lab {
namespace {

using namespace prueba_filas;

// A run for the curves: its organisms' last lines (kNunca: never dies).
struct MundoDePrueba {
  std::vector<std::uint64_t> oUltimas;
  // Sets just one of oEstable and oFinal, depending on whether some organism never dies.
  Figuras Cifras() const {
    Figuras f;
    f.iArmados = oUltimas.size();
    const bool bEterno = std::count(oUltimas.begin(), oUltimas.end(), kNunca) > 0;
    std::uint64_t iMax = 0;
    bool bMuere = false;
    for (const auto k : oUltimas) {
      if (k != kNunca) {
        iMax = std::max(iMax, k);
        bMuere = true;
      }
    }
    if (bEterno) {
      f.oEstable = bMuere ? iMax + 1 : 0;
    } else {
      f.oFinal = bMuere ? iMax + 1 : 0;
    }
    return f;
  }
  Muertes DeSusMuertes() const {
    Muertes o;
    std::vector<std::uint64_t> v;
    for (const auto k : oUltimas) {
      if (k != kNunca) v.push_back(k);
    }
    // Equal lines must be adjacent and ascending for the grouping below: {0, 3, 3, 1} becomes
    // (0,1), (1,1), (3,2).
    std::sort(v.begin(), v.end());
    for (const auto k : v) {
      if (o.empty() || o.back().first != k) o.emplace_back(k, 0);
      ++o.back().second;
    }
    return o;
  }
};

TEST(Curvas, ComoContarLosVivosLineaALinea) {
  const std::vector<MundoDePrueba> oMundos = {
      {{0, 3, 3, 1}}, {{kNunca, 2}}, {{}}, {{5}}, {{1, kNunca, kNunca}}};
  // No limit stops at Ultima(), 2 cuts the curves short, and 9 asks for lines past the last
  // change, where the values stay the same.
  for (const std::optional<std::uint64_t> oTope : {std::optional<std::uint64_t>{}, {2}, {9}}) {
    Curvas c;
    for (const MundoDePrueba& m : oMundos) c.Anotar(m.Cifras(), m.DeSusMuertes());
    EXPECT_EQ(c.Ultima(), 6U);  // the world of one organism ends after line 5
    const std::uint64_t L = oTope.value_or(c.Ultima());
    std::string sEsperado;
    for (std::uint64_t k = 0; k <= L; ++k) {
      std::uint64_t iConVida = 0, iVivos = 0;
      for (const MundoDePrueba& m : oMundos) {
        // An organism still counts on its last line, hence >= and not >.
        const auto n = std::count_if(m.oUltimas.begin(), m.oUltimas.end(),
                                     [k](std::uint64_t u) { return u >= k; });
        iVivos += n;
        iConVida += n > 0;
      }
      sEsperado += "4," + std::to_string(k) + "," + Decimal(iConVida / 5.0) + "," +
                   Decimal(iVivos / 5.0) + "\n";
    }
    std::string s;
    // The 4 comes back as the first column of every row.
    c.Escribir(4, L, [&s](std::string_view t) { s += t; });
    EXPECT_EQ(s, sEsperado) << "hasta " << L;
  }
}

}  // namespace
}  // namespace quimeral::lab
