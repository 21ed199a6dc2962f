// What two points of an experiment share under one seed, as the README
// says: organisms added at the end leave the world, and the fates of the
// organisms before them, as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

std::string Destinos(const DirectorioTemporal& d, const std::string& sSemilla, const char* sOrg) {
  const Proceso r = Correr({d.Ruta(),
                            {"--seed", sSemilla, "-q", "--fates", "f.csv", "--set", "iMaxMatTip=2",
                             "--set", sOrg, QUIMERAL_EJEMPLOS "/Quimeral.ini"},
                            Destino::kTubo,
                            std::size_t{16} << 20,
                            std::nullopt});
  EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  return LeerArchivo(d.Ruta() / "f.csv");
}

TEST(Pareo, MasOrganismosAlFinalNoCambianLosDemas) {
  const DirectorioTemporal d;
  for (const char* s : {"1", "2", "3", "4", "5"}) {
    const std::string a = Destinos(d, s, "iTotalOrg=20");
    const std::string b = Destinos(d, s, "iTotalOrg=23");
    // The header and the first 20 organisms' rows, byte for byte.
    std::size_t iFin = 0;
    for (int i = 0; i < 21; ++i) iFin = a.find('\n', iFin) + 1;
    ASSERT_EQ(iFin, a.size()) << s;
    EXPECT_EQ(b.substr(0, iFin), a) << "semilla " << s;
    EXPECT_GT(b.size(), a.size());
  }
}

}  // namespace
}  // namespace quimeral::e2e
