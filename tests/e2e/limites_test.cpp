// Options that ask for more than there is: threads beyond what helps are cut,
// and memory that cannot be had is a clear refusal (status 3) before the
// work starts, never an abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

Proceso CorrerPequeno(const std::vector<std::string>& oArgumentos,
                      std::optional<std::uint64_t> oTopeMemoria = std::nullopt) {
  DirectorioTemporal oDirectorio;
  oDirectorio.Escribir("Quimeral.ini",
                       LeerArchivo(std::filesystem::path(QUIMERAL_EJEMPLOS) / "pequeno.ini"));
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  e.oArgumentos = oArgumentos;
  e.oTopeMemoria = oTopeMemoria;
  e.iPlazoSegundos = 30;
  return Correr(e);
}

// A billion threads asked for ten worlds: ten at most are used, and it is
// said.
// The same in an experiment of ten runs.
TEST(Limites, HilosQueNoAyudan) {
  for (const std::vector<std::string>& a :
       {std::vector<std::string>{"--seed", "0", "--replicates", "1000000000", "--shard",
                                 "0/100000000", "-j", "1000000000"},
        {"--seed", "0", "--vary", "iXmax=50,60", "--replicates", "5", "-j", "1000000000"}}) {
    const Proceso r = CorrerPequeno(a);
    ASSERT_FALSE(r.bVencido);
    EXPECT_EQ(r.iSenal, 0);
    EXPECT_EQ(r.iEstado, 0) << r.sErrores;
    EXPECT_EQ(std::count(r.sSalida.begin(), r.sSalida.end(), '\n'), 11) << r.sSalida;
    EXPECT_NE(r.sErrores.find("aviso: -j 1000000000: se usan "), std::string::npos) << r.sErrores;
  }
}

struct Exceso {
  const char* sNombre;
  std::vector<std::string> oArgumentos;
  const char* sNombrado;  // what the message must name
};

void PrintTo(const Exceso& o, std::ostream* pSalida) { *pSalida << o.sNombre; }

const Exceso kExcesos[] = {
    // 8 bytes a seed for 2^32 seeds.
    {"GraficoDeTodasLasSemillas",
     {"--seed", "0", "--replicates", "4294967296", "--plot", "p.svg"},
     "--plot guarda 8 bytes por semilla"},
    {"MaterialesSinSitio", {"-q", "--set", "iTotalMat=100000000"}, "iTotalMat"},
    {"BarridoDeMundosSinSitio", {"--replicates", "3", "--set", "iTotalMat=100000000"}, "iTotalMat"},
    // An experiment's design is refused before it is built: here, every
    // point's counts kept to the end for a billion points.
    {"HastaIcDeMilMillonesDePuntos",
     {"--vary", "iXmax=1:1000", "--vary", "iYmax=1:1000", "--vary", "iTotalOrg=1:1000",
      "--replicates", "40", "--until-ci", "1"},
     "--until-ci: los puntos del diseno necesitan"},
    // Sound is also that it fits.
    {"RevisarMundoSinSitio", {"--check", "--set", "iTotalMat=100000000"}, "iTotalMat"},
};

class Excesos : public testing::TestWithParam<Exceso> {};

// Under an address-space limit of 1 GiB. The sanitizers' shadow memory
// alone is larger than that.
TEST_P(Excesos, Estado3BajoUnTope) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
  const Proceso r = CorrerPequeno(GetParam().oArgumentos, std::uint64_t{1} << 30);
  ASSERT_FALSE(r.bVencido) << "still running after 30 s";
  EXPECT_EQ(r.iSenal, 0);
  EXPECT_EQ(r.iEstado, 3) << r.sErrores;
  EXPECT_NE(r.sErrores.find(GetParam().sNombrado), std::string::npos) << r.sErrores;
  EXPECT_EQ(r.sSalida.find("seed,"), std::string::npos) << "the sweep started";
}

// Worlds that fit one by one but not twelve at once (about 60 MB each under
// 1 GiB): the sweep runs fewer at a time and gives every row.
TEST(Limites, BarridoQueCabeConMenosHilos) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
  const Proceso r =
      CorrerPequeno({"--seed", "1", "--replicates", "12", "-j", "12", "--set", "iTotalMat=3000000"},
                    std::uint64_t{1} << 30);
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.iSenal, 0);
  EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_EQ(std::count(r.sSalida.begin(), r.sSalida.end(), '\n'), 13) << r.sSalida;
}

// An experiment's points that fit one by one but not eight at once (about
// 230 MB each under 1.2 GB): the rows are those of -j 1, whatever -j, as
// the worlds in flight are counted together.
TEST(Limites, ExperimentoIgualConCualquierJ) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
  std::string sFilas;
  for (const char* j : {"1", "8"}) {
    SCOPED_TRACE(j);
    const Proceso r = CorrerPequeno({"--seed", "1", "--vary", "iTotalOrg=1000000:1000007", "--set",
                                     "iTotalMat=10000000", "-j", j, "--no-progress"},
                                    std::uint64_t{1200} << 20);
    ASSERT_FALSE(r.bVencido);
    EXPECT_EQ(r.iEstado, 0) << r.sErrores;
    EXPECT_EQ(r.sSalida.find(",memory,"), std::string::npos) << r.sSalida;
    if (sFilas.empty()) sFilas = r.sSalida;
    EXPECT_EQ(r.sSalida, sFilas);
  }
}

// A grid of a billion points starts at once: nothing is worked out over
// all its points unless a file asks for it (the manifest's hash).
TEST(Limites, RejillaEnormeEmpiezaEnSeguida) {
  DirectorioTemporal d;
  d.Escribir("Quimeral.ini", LeerArchivo(std::filesystem::path(QUIMERAL_EJEMPLOS) / "pequeno.ini"));
  Ejecucion e;
  e.oDirectorio = d.Ruta();
  e.oArgumentos = {"--seed",       "1",      "--vary",           "iXmax=1:1000", "--vary",
                   "iYmax=1:1000", "--vary", "iTotalOrg=1:1000", "--no-progress"};
  e.iTope = 4096;  // killed once its first rows are out
  e.iPlazoSegundos = 20;
  const Proceso r = Correr(e);
  EXPECT_FALSE(r.bVencido) << "no row in 20 s";
  EXPECT_TRUE(r.bCortado) << r.sErrores;
}

// A design file larger than the memory its values could take: refused
// before a line of it is read.
TEST(Limites, DisenoQueNoCabe) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
  DirectorioTemporal d;
  const std::filesystem::path oDiseno = d.Ruta() / "d.csv";
  d.Escribir("d.csv", "iXmax\n");
  std::filesystem::resize_file(oDiseno, std::uint64_t{600} << 20);  // sparse: takes no disk
  const Proceso r = CorrerPequeno({"--design", oDiseno.string()}, std::uint64_t{1} << 30);
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.iEstado, 3) << r.sErrores;
  EXPECT_NE(r.sErrores.find("--design " + oDiseno.string() + ": los puntos del diseno necesitan"),
            std::string::npos)
      << r.sErrores;
}

INSTANTIATE_TEST_SUITE_P(Limites, Excesos, testing::ValuesIn(kExcesos),
                         [](const testing::TestParamInfo<Exceso>& i) { return i.param.sNombre; });

}  // namespace
}  // namespace quimeral::e2e
