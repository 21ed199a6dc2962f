// An experiment run again over the rows of one that did not finish: refused
// unless told to go on (--resume) or to start again (--overwrite), so no
// slip of a command line throws hours of rows away.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

const std::string kMundo = QUIMERAL_EJEMPLOS "/Quimeral.ini";

std::vector<std::string> Con(std::vector<std::string> a, const std::string& s) {
  a.push_back(s);
  return a;
}

Proceso Experimento(const DirectorioTemporal& d, std::vector<std::string> oMas) {
  std::vector<std::string> a = {"--seed",       "1", "--vary",   "iTotalOrg=5:8",
                                "--replicates", "5", "--output", "filas.csv"};
  a.insert(a.end(), oMas.begin(), oMas.end());
  a.push_back(kMundo);
  return Correr({d.Ruta(), a, Destino::kTubo, std::size_t{16} << 20, std::nullopt});
}

TEST(Sobrescribir, SoloSiSePide) {
  const DirectorioTemporal d;
  ASSERT_EQ(Experimento(d, {}).iEstado, 0);
  const std::string sEnteras = LeerArchivo(d.Ruta() / "filas.csv");
  // A finished experiment may be run again as it was.
  const Proceso oOtraVez = Experimento(d, {});
  EXPECT_EQ(oOtraVez.iEstado, 0) << oOtraVez.sErrores;
  EXPECT_EQ(LeerArchivo(d.Ruta() / "filas.csv"), sEnteras);
  // Cut to its header and 7 of its 20 rows, as a killed run leaves it.
  std::size_t iFin = 0;
  for (int i = 0; i < 8; ++i) iFin = sEnteras.find('\n', iFin) + 1;
  const std::string sCortadas = sEnteras.substr(0, iFin) + "3,7,";
  d.Escribir("filas.csv", sCortadas);
  for (const std::vector<std::string>& oMas :
       {std::vector<std::string>{}, {"--set", "iXmax=90"}, {"--aggregate", "a.csv"}}) {
    const Proceso r = Experimento(d, oMas);
    EXPECT_EQ(r.iEstado, 2);
    EXPECT_NE(r.sErrores.find("7 of the 20 rows"), std::string::npos) << r.sErrores;
    EXPECT_NE(r.sErrores.find("--resume"), std::string::npos) << r.sErrores;
    EXPECT_NE(r.sErrores.find("--overwrite"), std::string::npos) << r.sErrores;
    EXPECT_EQ(LeerArchivo(d.Ruta() / "filas.csv"), sCortadas);
  }
  const Proceso r = Experimento(d, {"--overwrite"});
  EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_EQ(LeerArchivo(d.Ruta() / "filas.csv"), sEnteras);
}

// A run of unknown length (--until-ci) says in its manifest when it has
// finished and with how many rows: until then (killed: its manifest without
// that line) its rows are kept as any unfinished ones, and so they are when
// fewer than it wrote; once finished it is replaced as any output.
TEST(Sobrescribir, UnaCorridaDeLargoInciertoDiceQueTermino) {
  const DirectorioTemporal d;
  const std::vector<std::string> oObjetivo = {"--until-ci", "2"};
  const auto Experimento = [&d](std::vector<std::string> oMas) {
    std::vector<std::string> a = {"--seed",       "1",  "--vary",   "iTotalOrg=5:8",
                                  "--replicates", "60", "--output", "filas.csv"};
    a.insert(a.end(), oMas.begin(), oMas.end());
    a.push_back(kMundo);
    return Correr({d.Ruta(), a, Destino::kTubo, std::size_t{16} << 20, std::nullopt});
  };
  ASSERT_EQ(Experimento(oObjetivo).iEstado, 0);
  const std::string sEnteras = LeerArchivo(d.Ruta() / "filas.csv");
  const std::string sManifiesto = LeerArchivo(d.Ruta() / "filas.csv.manifest");
  const std::size_t iFilas =
      static_cast<std::size_t>(std::count(sEnteras.begin(), sEnteras.end(), '\n') - 1);
  const std::string sTerminado = "finished " + std::to_string(iFilas) + "\n";
  ASSERT_TRUE(sManifiesto.ends_with(sTerminado)) << sManifiesto;
  const Proceso oOtraVez = Experimento(oObjetivo);
  EXPECT_EQ(oOtraVez.iEstado, 0) << oOtraVez.sErrores;
  EXPECT_EQ(LeerArchivo(d.Ruta() / "filas.csv.manifest"), sManifiesto);
  const std::string sCortadas = sEnteras.substr(0, sEnteras.size() / 2);
  const std::string sSinTerminar = sManifiesto.substr(0, sManifiesto.size() - sTerminado.size());
  for (const auto& [sCaso, sElManifiesto, sDice] :
       {std::tuple{"sin terminar", sSinTerminar, "unfinished --until-ci experiment ("},
        std::tuple{"terminado y cortado", sManifiesto, " rows of an unfinished experiment"}}) {
    SCOPED_TRACE(sCaso);
    d.Escribir("filas.csv", sCortadas);
    d.Escribir("filas.csv.manifest", sElManifiesto);
    const Proceso r = Experimento(oObjetivo);
    EXPECT_EQ(r.iEstado, 2);
    EXPECT_NE(r.sErrores.find(sDice), std::string::npos) << r.sErrores;
    EXPECT_NE(r.sErrores.find("--overwrite"), std::string::npos) << r.sErrores;
    EXPECT_EQ(LeerArchivo(d.Ruta() / "filas.csv"), sCortadas);
  }
  const Proceso r = Experimento(Con(oObjetivo, "--overwrite"));
  EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_EQ(LeerArchivo(d.Ruta() / "filas.csv"), sEnteras);
  EXPECT_EQ(LeerArchivo(d.Ruta() / "filas.csv.manifest"), sManifiesto);
}

// Rows sent to a device (here /dev/null, through a link) are no record:
// nothing is made beside the device (no FILE.manifest, no FILE.lock, which
// would land in /dev), running again is not taken for overwriting, and
// there is nothing to resume.
TEST(Sobrescribir, FilasAUnDispositivoNoDejanNadaAlLado) {
  const DirectorioTemporal d;
  std::filesystem::create_symlink("/dev/null", d.Ruta() / "filas.csv");
  for (int i = 0; i < 2; ++i) {
    const Proceso r = Experimento(d, {});
    EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  }
  EXPECT_FALSE(std::filesystem::exists(d.Ruta() / "filas.csv.manifest"));
  EXPECT_FALSE(std::filesystem::exists(d.Ruta() / "filas.csv.lock"));
  EXPECT_FALSE(std::filesystem::exists(d.Ruta() / "filas.csv.sums"));
  const Proceso r = Experimento(d, {"--resume"});
  EXPECT_EQ(r.iEstado, 2);
  EXPECT_NE(r.sErrores.find("not a regular file"), std::string::npos) << r.sErrores;
}

}  // namespace
}  // namespace quimeral::e2e
