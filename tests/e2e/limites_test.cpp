// Options that ask for more than there is: threads beyond what helps are cut,
// and memory that cannot be had is a clear refusal (status 3) before the
// work starts, never an abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/ejecucion.h"
#include "e2e/grupo_de_memoria.h"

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
    const std::size_t iAviso = r.sErrores.find("warning: -j 1000000000: ");
    ASSERT_NE(iAviso, std::string::npos) << r.sErrores;
    EXPECT_NE(r.sErrores.find(" used, enough for ", iAviso), std::string::npos) << r.sErrores;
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
     "--plot keeps 8 bytes a seed"},
    {"MaterialesSinSitio", {"-q", "--set", "iTotalMat=100000000"}, "iTotalMat"},
    {"BarridoDeMundosSinSitio", {"--replicates", "3", "--set", "iTotalMat=100000000"}, "iTotalMat"},
    // An experiment's design is refused before it is built: here, every
    // point's counts kept to the end for a billion points.
    {"HastaIcDeMilMillonesDePuntos",
     {"--vary", "iXmax=1:1000", "--vary", "iYmax=1:1000", "--vary", "iTotalOrg=1:1000",
      "--replicates", "40", "--until-ci", "1"},
     "--until-ci: the design's points need"},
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

// Worlds of up to about 22 MB, and a thread keeps some 72 MB of address
// space once it has built one: under these limits 15 threads do not fit
// beside them, though 2 and 1 do.
struct Tope {
  const char* sNombre;
  bool bGrupo;  // a control group's limit, else the address space's
  std::uint64_t iBytes;
};

void PrintTo(const Tope& o, std::ostream* pSalida) { *pSalida << o.sNombre; }

const Tope kTopes[] = {
    {"EspacioDeDirecciones", false, std::uint64_t{250} << 20},
    {"GrupoDeControl", true, std::uint64_t{128} << 20},
};

class Topes : public testing::TestWithParam<Tope> {};

// The rows of -j 1, 4 and 15, five runs each, are one text: whether a
// point's world fits never depends on the threads, and the threads never
// take what a world needs (nor get the run killed for it).
TEST_P(Topes, ExperimentoIgualConCualquierJ) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more memory than the limit";
#endif
  const Tope& t = GetParam();
  std::optional<GrupoDeMemoria> oGrupo;
  if (t.bGrupo) {
    oGrupo.emplace(t.iBytes);
    if (oGrupo->Carpeta().empty()) GTEST_SKIP() << oGrupo->Motivo();
  }
  DirectorioTemporal d;
  Ejecucion e;
  e.oDirectorio = d.Ruta();
  e.iPlazoSegundos = 60;
  if (oGrupo) e.oGrupo = oGrupo->Carpeta();
  if (!t.bGrupo) e.oTopeMemoria = t.iBytes;
  std::string sFilas;
  for (const char* j : {"1", "4", "15"}) {
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::string("-j ") + j + ", run " + std::to_string(i));
      e.oArgumentos = {"--seed",
                       "1",
                       "--vary",
                       "iTotalOrg=20000:100000:40000",
                       "--vary",
                       "iTotalMat=100000:900000:400000",
                       "--replicates",
                       "3",
                       "-j",
                       j,
                       "--no-progress",
                       QUIMERAL_FUENTES "/bench/worlds/large.ini"};
      const Proceso r = Correr(e);
      ASSERT_FALSE(r.bVencido);
      ASSERT_EQ(r.iSenal, 0) << r.sErrores;
      ASSERT_EQ(r.iEstado, 0) << r.sErrores;
      if (sFilas.empty()) sFilas = r.sSalida;
      ASSERT_EQ(r.sSalida, sFilas);
    }
  }
  EXPECT_EQ(std::count(sFilas.begin(), sFilas.end(), '\n'), 28) << sFilas;
  EXPECT_EQ(sFilas.find(",memory,"), std::string::npos) << sFilas;
}

INSTANTIATE_TEST_SUITE_P(Limites, Topes, testing::ValuesIn(kTopes),
                         [](const testing::TestParamInfo<Tope>& i) { return i.param.sNombre; });

// A grid of a billion points starts at once, its rows on standard output
// or in a file (whose manifest tells the grid by its lists, not its points;
// the aggregate rows show on standard output that it has started).
TEST(Limites, RejillaEnormeEmpiezaEnSeguida) {
  for (const std::vector<std::string>& oSalida :
       {std::vector<std::string>{}, {"--output", "filas.csv", "--aggregate", "-"}}) {
    SCOPED_TRACE(oSalida.empty() ? "-" : oSalida[1]);
    DirectorioTemporal d;
    d.Escribir("Quimeral.ini",
               LeerArchivo(std::filesystem::path(QUIMERAL_EJEMPLOS) / "pequeno.ini"));
    Ejecucion e;
    e.oDirectorio = d.Ruta();
    e.oArgumentos = {"--seed",       "1",      "--vary",           "iXmax=1:1000", "--vary",
                     "iYmax=1:1000", "--vary", "iTotalOrg=1:1000", "--no-progress"};
    e.oArgumentos.insert(e.oArgumentos.end(), oSalida.begin(), oSalida.end());
    e.iTope = 4096;  // killed once its first rows are out
    e.iPlazoSegundos = 20;
    const Proceso r = Correr(e);
    EXPECT_FALSE(r.bVencido) << "no row in 20 s";
    EXPECT_TRUE(r.bCortado) << r.sErrores;
  }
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
  EXPECT_NE(r.sErrores.find("--design " + oDiseno.string() + ": the design's points need"),
            std::string::npos)
      << r.sErrores;
}

INSTANTIATE_TEST_SUITE_P(Limites, Excesos, testing::ValuesIn(kExcesos),
                         [](const testing::TestParamInfo<Exceso>& i) { return i.param.sNombre; });

}  // namespace
}  // namespace quimeral::e2e
