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

Proceso CorrerEjemplo(const fs::path& oEjemplo, std::int64_t iSegundo) {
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
    const Proceso r = CorrerEjemplo(oDefecto, iSegundo);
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
    // The README shows the small example's run of this seed.
    const Proceso r = CorrerEjemplo(oEjemplo, 1700000003);
    EsperarMarcha(r);
    // Some organism of every example lives at first.
    EXPECT_NE(r.sSalida.find("\n\nSobreviven: ["), std::string::npos);
  }
}

// The README's example output is what the program prints for the settings
// file and seed it names.
TEST(Ejemplos, LaSalidaDelReadme) {
  const std::string sReadme = LeerArchivo(fs::path(QUIMERAL_EJEMPLOS) / ".." / "README.md");
  const std::string sMarca = "quimeral --seed 1700000004 pequeno.ini`):\n\n```text\n";
  const std::size_t iDesde = sReadme.find(sMarca);
  ASSERT_NE(iDesde, std::string::npos) << "the README no longer shows the example";
  const std::size_t iInicio = iDesde + sMarca.size();
  const std::size_t iFin = sReadme.find("```\n", iInicio);
  ASSERT_NE(iFin, std::string::npos);
  const Proceso r = CorrerEjemplo(fs::path(QUIMERAL_EJEMPLOS) / "pequeno.ini", 1700000003);
  EXPECT_EQ(r.iEstado, 0);
  const std::optional<std::string> sResto = SinPresentacion(r.sSalida);
  ASSERT_TRUE(sResto);
  EXPECT_EQ(*sResto, sReadme.substr(iInicio, iFin - iInicio));
}

}  // namespace
}  // namespace quimeral::e2e
