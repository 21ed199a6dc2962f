// Runs cut short from outside: killed (SIGKILL), stopped (SIGTERM, SIGINT)
// or out of room (a file size limit). Whenever it ends, every file holds
// complete rows only; a stopped run says so and ends with 128 + the signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/ejecucion.h"
#include "e2e/mundos_sin_fin.h"

namespace quimeral::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCamposEstadisticas = 6;
constexpr std::size_t kCamposDestinos = 9;

// What is wrong with `sArchivo` as a file of whole rows of iCampos fields
// each (the first line a header); empty when nothing is.
std::string FilasRotas(const std::string& sArchivo, std::size_t iCampos) {
  if (sArchivo.empty()) return {};
  if (sArchivo.back() != '\n') {
    return "ends mid-row: '" + sArchivo.substr(sArchivo.rfind('\n') + 1) + "'";
  }
  std::istringstream oFilas(sArchivo);
  for (std::string sFila; std::getline(oFilas, sFila);) {
    if (static_cast<std::size_t>(std::count(sFila.begin(), sFila.end(), ',')) + 1 != iCampos) {
      return "a row of another width: '" + sFila + "'";
    }
  }
  return {};
}

std::string LeerSiHay(const fs::path& oRuta) { return fs::exists(oRuta) ? LeerArchivo(oRuta) : ""; }

struct Carrera {
  const char* sMundo;
  std::vector<std::string> oArgumentos;
  const char* sArchivo;
  std::size_t iCampos;
};

// Killed at many moments, while rows pour out, alone or with its whole
// process group (a shell's Ctrl-\\, `timeout -s KILL`): never half a row.
TEST(Cortes, MatadoDejaFilasEnteras) {
  const Carrera kCarreras[] = {
      {kSinFin,
       {"-s", "1", "-q", "-n", "1000000000000", "--stats", "s.csv"},
       "s.csv",
       kCamposEstadisticas},
      {kSinFinGrande, {"-s", "1", "-q", "-n", "0", "--fates", "f.csv"}, "f.csv", kCamposDestinos},
  };
  for (const Blanco eBlanco : {Blanco::kPrograma, Blanco::kGrupo}) {
    for (const Carrera& c : kCarreras) {
      for (int iMs = 10; iMs <= 200; iMs += 10) {
        SCOPED_TRACE(testing::Message()
                     << c.sArchivo << (eBlanco == Blanco::kGrupo ? ", its group" : "")
                     << " killed after " << iMs << " ms");
        DirectorioTemporal oDirectorio;
        oDirectorio.Escribir("Quimeral.ini", c.sMundo);
        Ejecucion e;
        e.oDirectorio = oDirectorio.Ruta();
        e.oArgumentos = c.oArgumentos;
        e.iSenal = SIGKILL;
        e.iSenalTrasMs = iMs;
        e.eBlanco = eBlanco;
        e.iPlazoSegundos = 30;
        const Proceso r = Correr(e);
        ASSERT_FALSE(r.bVencido);
        EXPECT_EQ(FilasRotas(LeerSiHay(oDirectorio.Ruta() / c.sArchivo), c.iCampos), "");
      }
    }
  }
}

// The writer of a file killed on its own: the run ends with status 4 and
// says which file failed, and why; the file still ends at a row.
TEST(Cortes, MatarAlEscritorLoDice) {
  DirectorioTemporal oDirectorio;
  oDirectorio.Escribir("Quimeral.ini", kSinFin);
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  e.oArgumentos = {"-s", "1", "-q", "-n", "1000000000000", "--stats", "s.csv"};
  e.iSenal = SIGKILL;
  e.iSenalTrasMs = 100;
  e.eBlanco = Blanco::kEscritores;
  e.iPlazoSegundos = 30;
  const Proceso r = Correr(e);
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.iSenal, 0);
  EXPECT_EQ(r.iEstado, 4);
  EXPECT_NE(r.sErrores.find("could not write s.csv: its writer process was killed by signal 9"),
            std::string::npos)
      << r.sErrores;
  EXPECT_EQ(FilasRotas(LeerArchivo(oDirectorio.Ruta() / "s.csv"), kCamposEstadisticas), "");
}

// Asked to stop: the rows so far, each line once and in order, a line on
// standard error, and 128 + the signal.
TEST(Cortes, DetenidoTerminaSusFilas) {
  for (const int iSenal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(iSenal);
    DirectorioTemporal oDirectorio;
    oDirectorio.Escribir("Quimeral.ini", kSinFin);
    Ejecucion e;
    e.oDirectorio = oDirectorio.Ruta();
    e.oArgumentos = {"-s", "1", "-q", "-n", "1000000000000", "--stats", "s.csv"};
    e.iSenal = iSenal;
    e.iSenalTrasMs = 300;
    e.iPlazoSegundos = 30;
    const Proceso r = Correr(e);
    ASSERT_FALSE(r.bVencido);
    EXPECT_EQ(r.iSenal, 0) << "ended by the signal itself";
    EXPECT_EQ(r.iEstado, 128 + iSenal);
    EXPECT_NE(
        r.sErrores.find(std::string("stopped by ") + (iSenal == SIGTERM ? "SIGTERM" : "SIGINT")),
        std::string::npos)
        << r.sErrores;
    const std::string sFilas = LeerArchivo(oDirectorio.Ruta() / "s.csv");
    EXPECT_EQ(FilasRotas(sFilas, kCamposEstadisticas), "");
    std::istringstream oFilas(sFilas);
    std::string sFila;
    std::getline(oFilas, sFila);  // the header
    std::uint64_t k = 0;
    for (; std::getline(oFilas, sFila); ++k) {
      ASSERT_EQ(sFila.substr(0, sFila.find(',')), std::to_string(k));
    }
    EXPECT_GT(k, 0U) << "no row before the stop";
  }
}

// A file that reaches its size limit (ulimit -f 1 MiB): status 4, and the
// file ends at the last row that fitted.
TEST(Cortes, SinSitioTerminaEnUnaFila) {
  DirectorioTemporal oDirectorio;
  oDirectorio.Escribir("Quimeral.ini", kSinFin);
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  e.oArgumentos = {"-s", "1", "-q", "-n", "1000000000000", "--stats", "s.csv"};
  e.oTopeArchivo = std::uint64_t{1} << 20;
  e.iPlazoSegundos = 30;
  const Proceso r = Correr(e);
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.iSenal, 0);
  EXPECT_EQ(r.iEstado, 4);
  EXPECT_NE(r.sErrores.find("s.csv"), std::string::npos) << r.sErrores;
  const std::string sFilas = LeerArchivo(oDirectorio.Ruta() / "s.csv");
  EXPECT_LE(sFilas.size(), std::size_t{1} << 20);
  EXPECT_GT(sFilas.size(), std::size_t{1} << 19);
  EXPECT_EQ(FilasRotas(sFilas, kCamposEstadisticas), "");
}

}  // namespace
}  // namespace quimeral::e2e
