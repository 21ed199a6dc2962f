// The example settings shipped in examples/: the default world must end on
// its own at any seed (every organism holds an odd number of materials); the
// others must be accepted and run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Ejemplos() {
  std::vector<fs::path> oEjemplos;
  std::error_code oError;
  for (const fs::directory_entry& d : fs::directory_iterator(QUIMERAL_EJEMPLOS, oError)) {
    if (d.path().extension() == ".ini") oEjemplos.push_back(d.path());
  }
  return oEjemplos;
}

Resultado CorrerEjemplo(const fs::path& oEjemplo, std::int64_t iSegundo) {
  DirectorioTemporal oDirectorio;
  oDirectorio.Escribir("Quimeral.ini", LeerArchivo(oEjemplo));
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  e.oPrimerSegundo = iSegundo;
  e.iTope = std::size_t{8} << 20;
  return Correr(e);
}

TEST(Ejemplos, ElMundoPorDefectoTermina) {
  const fs::path oDefecto = fs::path(QUIMERAL_EJEMPLOS) / "Quimeral.ini";
  if (!fs::exists(oDefecto)) GTEST_SKIP() << "no " << oDefecto;
  for (const std::int64_t iSegundo : {1700000000LL, 1800000000LL, 4000000000LL}) {
    SCOPED_TRACE("first second " + std::to_string(iSegundo));
    const Resultado r = CorrerEjemplo(oDefecto, iSegundo);
    ASSERT_FALSE(r.bVencido);
    EXPECT_FALSE(r.bCortado);
    EXPECT_EQ(r.iSenal, 0);
    EXPECT_EQ(r.iEstado, 0);
    EXPECT_EQ(r.sErrores, "");
    const std::optional<std::string> sResto = SinPresentacion(r.sSalida);
    ASSERT_TRUE(sResto);
    EXPECT_TRUE(sResto->starts_with("\n\nEspecie = 0  ")) << *sResto;
    EXPECT_TRUE(sResto->ends_with("\n\nSobreviven: \n")) << *sResto;
  }
}

TEST(Ejemplos, TodosCorren) {
  const std::vector<fs::path> oEjemplos = Ejemplos();
  if (oEjemplos.empty()) GTEST_SKIP() << "no examples in " << QUIMERAL_EJEMPLOS;
  for (const fs::path& oEjemplo : oEjemplos) {
    SCOPED_TRACE(oEjemplo.string());
    const Resultado r = CorrerEjemplo(oEjemplo, 1700000000);
    EsperarMarcha(r);
    // Some organism of every example lives at first.
    EXPECT_NE(r.sSalida.find("\n\nSobreviven: ["), std::string::npos);
  }
}

}  // namespace
}  // namespace quimeral::e2e
