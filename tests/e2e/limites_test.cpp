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
TEST(Limites, HilosQueNoAyudan) {
  const Proceso r = CorrerPequeno(
      {"--seed", "0", "--replicates", "1000000000", "--shard", "0/100000000", "-j", "1000000000"});
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.iSenal, 0);
  EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_EQ(std::count(r.sSalida.begin(), r.sSalida.end(), '\n'), 11) << r.sSalida;
  EXPECT_NE(r.sErrores.find("aviso: -j 1000000000: se usan "), std::string::npos) << r.sErrores;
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

INSTANTIATE_TEST_SUITE_P(Limites, Excesos, testing::ValuesIn(kExcesos),
                         [](const testing::TestParamInfo<Exceso>& i) { return i.param.sNombre; });

}  // namespace
}  // namespace quimeral::e2e
