// A world that never ends, whose output cannot be written: the program must
// notice the failed write and stop with status 4, whether standard output is
// closed, full, or a pipe whose reader has gone away.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/ejecucion.h"
#include "e2e/mundos_sin_fin.h"

namespace quimeral::e2e {
namespace {

struct Falla {
  const char* sNombre;
  Destino eDestino;
  std::size_t iLeidos;  // for a pipe: bytes read before its reader closes it
  const char* sMundo = kSinFin;
};

// Test listings show a row by its name.
void PrintTo(const Falla& o, std::ostream* pSalida) { *pSalida << o.sNombre; }

const Falla kFallas[] = {
    {"SalidaCerrada", Destino::kCerrada, 0},
    {"DispositivoLleno", Destino::kLleno, 0},
    {"TuboCerradoEnLaPresentacion", Destino::kTuboQueSeCierra, 100},
    {"TuboCerradoEnMarcha", Destino::kTuboQueSeCierra, std::size_t{1} << 20},
    {"GrandeTuboCerradoEnElInforme", Destino::kTuboQueSeCierra, 5000000, kSinFinGrande},
    {"GrandeTuboCerradoEnUnaLinea", Destino::kTuboQueSeCierra, 12000000, kSinFinGrande},
};

class SalidaFallida : public testing::TestWithParam<Falla> {};

TEST_P(SalidaFallida, TerminaConEstado4) {
  DirectorioTemporal oDirectorio;
  oDirectorio.Escribir("Quimeral.ini", GetParam().sMundo);
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  e.eDestino = GetParam().eDestino;
  e.iTope = GetParam().iLeidos;
  e.iPlazoSegundos = 10;
  const Proceso r = Correr(e);
  ASSERT_FALSE(r.bVencido) << "still running after " << e.iPlazoSegundos << " s";
  EXPECT_EQ(r.iSenal, 0);
  EXPECT_EQ(r.iEstado, 4);
  EXPECT_NE(r.sErrores, "");
  if (e.eDestino == Destino::kTuboQueSeCierra) {
    EXPECT_EQ(r.sSalida.size(), e.iTope);
  }
}

INSTANTIATE_TEST_SUITE_P(Destinos, SalidaFallida, testing::ValuesIn(kFallas),
                         [](const testing::TestParamInfo<Falla>& i) { return i.param.sNombre; });

// A standard descriptor left closed is never taken by a file the run opens:
// closed standard output is a failed write (status 4) and the file receives
// none of its text; closed standard error loses the warnings, and the file
// holds only its rows.
TEST(SalidaFallida, UnDescriptorCerradoNoEsUnArchivo) {
  DirectorioTemporal oDirectorio;
  // An unknown key: a warning on standard error.
  oDirectorio.Escribir("Quimeral.ini", std::string(kSinFin) + "iTotalorg = 1;\n");
  const std::filesystem::path oEstadisticas = oDirectorio.Ruta() / "s.csv";
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  e.oArgumentos = {"-n", "2", "--stats", "s.csv"};
  e.iPlazoSegundos = 10;

  e.eDestino = Destino::kCerrada;
  const Proceso r = Correr(e);
  EXPECT_EQ(r.iEstado, 4);
  EXPECT_NE(r.sErrores.find("standard output"), std::string::npos) << r.sErrores;
  EXPECT_EQ(std::filesystem::exists(oEstadisticas) ? LeerArchivo(oEstadisticas) : "", "");

  e.eDestino = Destino::kTubo;
  e.bErroresCerrados = true;
  const Proceso m = Correr(e);
  EXPECT_EQ(m.iEstado, 0);
  EXPECT_NE(m.sSalida.find("\n\nSobreviven: [0,-1] \n"), std::string::npos) << m.sSalida;
  EXPECT_EQ(LeerArchivo(oEstadisticas),
            "line,alive,deaths,min_stability,mean_stability,max_stability\n"
            "0,1,0,-1,-1,-1\n1,1,0,-1,-1,-1\n2,1,0,-1,-1,-1\n");
}

// A full standard output is told in the same words whatever was writing
// to it: a run's text, a sweep's rows, an experiment's rows, a file of "-".
TEST(SalidaFallida, UnaSolaFormaDeDecirlo) {
  DirectorioTemporal oDirectorio;
  oDirectorio.Escribir("Quimeral.ini",
                       LeerArchivo(std::filesystem::path(QUIMERAL_EJEMPLOS) / "pequeno.ini"));
  const std::string sDicho =
      std::string("quimeral: output error: could not write to standard output: ") +
      std::strerror(ENOSPC) + "\n";
  for (const std::vector<std::string>& a : {std::vector<std::string>{"-s", "1", "-n", "2"},
                                            {"--seed", "1", "--replicates", "3"},
                                            {"--seed", "1", "--vary", "iTotalOrg=5,6"},
                                            {"-s", "1", "-q", "--summary", "-"}}) {
    std::string sLinea;
    for (const std::string& x : a) sLinea += x + " ";
    SCOPED_TRACE(sLinea);
    Ejecucion e;
    e.oDirectorio = oDirectorio.Ruta();
    e.oArgumentos = a;
    e.eDestino = Destino::kLleno;
    e.iPlazoSegundos = 30;
    const Proceso r = Correr(e);
    ASSERT_FALSE(r.bVencido);
    EXPECT_EQ(r.iEstado, 4);
    EXPECT_EQ(r.sErrores, sDicho);
  }
}

// A standard output that does not wait (O_NONBLOCK), as a caller may hand
// one over, is waited on: megabytes through a pipe come out whole.
TEST(SalidaFallida, SalidaQueNoEsperaSeEspera) {
  DirectorioTemporal oDirectorio;
  oDirectorio.Escribir("Quimeral.ini", kSinFinGrande);
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  e.oArgumentos = {"-s", "1", "-n", "2"};
  e.iPlazoSegundos = 30;
  const Proceso oEsperada = Correr(e);
  ASSERT_EQ(oEsperada.iEstado, 0) << oEsperada.sErrores;
  e.eDestino = Destino::kTuboSinEspera;
  const Proceso r = Correr(e);
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_EQ(r.sSalida.size(), oEsperada.sSalida.size());
  EXPECT_TRUE(r.sSalida == oEsperada.sSalida);
}

// The same world on a pipe that is read: it goes on printing its one
// survivor, cycle after cycle, until it is stopped.
TEST(SalidaFallida, ElMundoNoTermina) {
  DirectorioTemporal oDirectorio;
  oDirectorio.Escribir("Quimeral.ini", kSinFin);
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  e.iTope = 4096;
  e.iPlazoSegundos = 10;
  const Proceso r = Correr(e);
  ASSERT_TRUE(r.bCortado);
  const std::optional<std::string> sResto = SinPresentacion(r.sSalida);
  ASSERT_TRUE(sResto);
  EXPECT_TRUE(sResto->starts_with("\n\nEspecie = 0  ")) << *sResto;
  const std::size_t iPrimera = sResto->find("\n\nSobreviven: [0,");
  ASSERT_NE(iPrimera, std::string::npos) << *sResto;
  const std::size_t iSegunda = sResto->find("\n\nSobreviven: ", iPrimera + 1);
  ASSERT_NE(iSegunda, std::string::npos) << *sResto;
  const std::string sLinea = sResto->substr(iPrimera, iSegunda - iPrimera);
  EXPECT_EQ(sResto->substr(iSegunda, 3 * sLinea.size()), sLinea + sLinea + sLinea);
}

}  // namespace
}  // namespace quimeral::e2e
