// The lab's commands besides a single run: checking and printing settings,
// sweeps over seeds (the same rows whatever the threads or shards), failed
// writes of every file, and bad usage.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/casos.h"
#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

constexpr char kCabecera[] = "seed,assembled,immortal,ends_after,steady_from,longest_life\n";

std::string Opcional(const std::optional<std::uint64_t>& o) {
  return o ? std::to_string(*o) : std::string();
}

// Runs `oArgumentos` on a case's world and gives back the result.
Proceso CorrerEn(const Caso& c, const std::vector<std::string>& oArgumentos,
                 Destino eDestino = Destino::kTubo) {
  CorridaDeCaso oCorrida;
  CorrerCaso(c, oArgumentos, oCorrida, eDestino);
  EXPECT_FALSE(oCorrida.r.bVencido || oCorrida.r.bCortado);
  return oCorrida.r;
}

TEST(Revisar, ValidaORechazaSinConstruir) {
  const Caso c = LeerCaso("case037");
  const Proceso r = CorrerEn(c, {"--check"});
  EXPECT_EQ(r.iEstado, 0);
  EXPECT_EQ(r.sSalida, "Quimeral.ini: settings are valid\n");
  EXPECT_EQ(SinAvisos(r.sErrores), "");
  // A species count of 0 with organisms to build breaks a rule.
  const Proceso m = CorrerEn(c, {"--check", "--set", "iTotalEsp=0"});
  EXPECT_EQ(m.iEstado, 2);
  EXPECT_EQ(m.sSalida, "");
  EXPECT_NE(m.sErrores.find("iTotalEsp"), std::string::npos) << m.sErrores;
  // What it does not do is said, not silently skipped.
  const Proceso o = CorrerEn(c, {"--check", "--fates", "f.csv", "-n", "3"});
  EXPECT_EQ(o.iEstado, 0);
  EXPECT_NE(o.sErrores.find("warning: --check builds no world: --fates f.csv, -n 3 is not taken "
                            "into account\n"),
            std::string::npos)
      << o.sErrores;
  // Sound is also that it fits: recipes of 32768 types for two billion
  // species fit in no machine.
  const Proceso g = CorrerEn(c, {"--check", "--set", "iTotalTip=32768", "--set", "iTipMatEsp=32768",
                                 "--set", "iTotalEsp=2000000000"});
  EXPECT_EQ(g.iEstado, 3) << g.sErrores;
  EXPECT_EQ(g.sSalida, "");
  EXPECT_NE(g.sErrores.find("not enough memory"), std::string::npos) << g.sErrores;
  const Proceso f = CorrerEn(c, {"--check", "no-such-file.ini"});
  EXPECT_EQ(f.iEstado, 1);
  EXPECT_NE(f.sErrores.find("no-such-file.ini"), std::string::npos) << f.sErrores;
}

TEST(MostrarAjustes, ConLosCambiosDeSet) {
  const Caso c = LeerCaso("case037");
  const Proceso r =
      CorrerEn(c, {"--print-settings", "--set", "iTotalOrg=7", "--set", "iXmin=-2147483648"});
  ASSERT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_NE(r.sSalida.find("\niTotalOrg = 7;\n"), std::string::npos) << r.sSalida;
  EXPECT_TRUE(r.sSalida.starts_with("iXmin = -2147483648;\n")) << r.sSalida;
  // Settings a run would refuse are refused here too, a value past 32 bits
  // among them, rather than written out clamped.
  Caso d = c;
  d.sAjustes += "\niTotalOrg = 99999999999;\n";
  for (const Proceso& o : {CorrerEn(d, {"--print-settings"}),
                           CorrerEn(c, {"--print-settings", "--set", "iTotalEsp=0"})}) {
    EXPECT_EQ(o.iEstado, 2);
    EXPECT_EQ(o.sSalida, "");
    EXPECT_NE(o.sErrores.find("settings refused"), std::string::npos) << o.sErrores;
  }
  // And a run with them builds that world.
  const Proceso m = CorrerEn(c, {"--seed", "1", "-q", "--summary", "-", "--set", "iTotalOrg=7"});
  ASSERT_EQ(m.iEstado, 0) << m.sErrores;
  EXPECT_NE(m.sSalida.find("\"iTotalOrg\":7,"), std::string::npos) << m.sSalida;
  EXPECT_NE(m.sSalida.find("\"organisms\":7,"), std::string::npos) << m.sSalida;
}

// ---------------------------------------------------------------------------
// Sweeps.

class Barrido : public testing::Test {
 protected:
  void SetUp() override { c = LeerCaso("case037"); }
  std::string Filas(std::vector<std::string> oArgumentos) {
    oArgumentos.insert(oArgumentos.begin(), {"--seed", std::to_string(c.iSemilla)});
    const Proceso r = CorrerEn(c, oArgumentos);
    EXPECT_EQ(r.iEstado, 0) << r.sErrores;
    EXPECT_EQ(SinAvisos(r.sErrores), "");
    EXPECT_TRUE(r.sSalida.starts_with(kCabecera)) << r.sSalida;
    return r.sSalida.substr(std::min(r.sSalida.size(), sizeof kCabecera - 1));
  }
  Caso c;
};

TEST_F(Barrido, UnaFilaPorSemillaEnOrden) {
  const std::string sFilas = Filas({"--replicates", "24", "-j", "1"});
  std::istringstream oTexto(sFilas);
  std::string sFila;
  for (std::uint64_t i = 0; std::getline(oTexto, sFila); ++i) {
    EXPECT_TRUE(sFila.starts_with(std::to_string(c.iSemilla + i) + ",")) << sFila;
  }
  EXPECT_EQ(std::count(sFilas.begin(), sFilas.end(), '\n'), 24);
  // The first is the world whose fates are known.
  std::size_t iArmados = 0, iInmortales = 0;
  for (const FilaDestino& d : c.oDestinos) {
    iArmados += d.bVivo;
    iInmortales += d.bVivo && !d.oUltima;
  }
  EXPECT_TRUE(sFilas.starts_with(std::to_string(c.iSemilla) + "," + std::to_string(iArmados) + "," +
                                 std::to_string(iInmortales) + "," + Opcional(c.Final()) + "," +
                                 Opcional(c.Estable()) + "," + Opcional(c.VidaMasLarga()) + "\n"))
      << sFilas;
}

TEST_F(Barrido, IgualConCualquierNumeroDeHilosYFragmentos) {
  const std::string sFilas = Filas({"--replicates", "25", "-j", "1"});
  EXPECT_EQ(Filas({"--replicates", "25", "-j", "7"}), sFilas);
  EXPECT_EQ(Filas({"--replicates", "25"}), sFilas);
  std::string sJuntas;
  for (const char* s : {"0/3", "1/3", "2/3"}) {
    sJuntas += Filas({"--replicates", "25", "-j", "2", "--shard", s});
  }
  EXPECT_EQ(sJuntas, sFilas);
  // More shards than seeds: some print the header only.
  sJuntas.clear();
  for (int i = 0; i < 4; ++i) {
    sJuntas += Filas({"--replicates", "2", "--shard", std::to_string(i) + "/4"});
  }
  EXPECT_EQ(sJuntas, Filas({"--replicates", "2"}));
}

// The generator never uses a seed's top bit: a sweep that crosses into those
// seeds repeats the worlds of the seeds 2^31 lower, and says so.
TEST_F(Barrido, ElBitAltoNoCambiaElMundo) {
  const std::uint64_t iAlto = std::uint64_t{1} << 31;
  const std::string sBajas = Filas({"--replicates", "3"});
  const Proceso r =
      CorrerEn(c, {"--seed", std::to_string(c.iSemilla % iAlto + iAlto), "--replicates", "3"});
  ASSERT_EQ(r.iEstado, 0);
  const std::size_t iAviso = r.sErrores.rfind("quimeral: warning: ");
  ASSERT_NE(iAviso, std::string::npos) << "no warning";
  const std::string sAviso = r.sErrores.substr(iAviso);
  EXPECT_NE(sAviso.find("2147483648"), std::string::npos) << r.sErrores;
  EXPECT_EQ(sAviso.find("Quimeral.ini"), std::string::npos) << r.sErrores;
  std::istringstream oBajas(sBajas), oAltas(r.sSalida.substr(sizeof kCabecera - 1));
  std::string sBaja, sAlta;
  while (std::getline(oBajas, sBaja) && std::getline(oAltas, sAlta)) {
    EXPECT_EQ(sAlta.substr(sAlta.find(',')), sBaja.substr(sBaja.find(',')));
    EXPECT_EQ(std::stoull(sAlta), std::stoull(sBaja) % iAlto + iAlto);
  }
}

// Only the seeds a process runs count: a shard wholly below 2^31 repeats no
// world and gives no warning.
TEST_F(Barrido, AvisoSoloSiSusSemillasLleganAlBitAlto) {
  const std::string sDesde = std::to_string((std::uint64_t{1} << 31) - 5);
  for (const auto& [sFragmento, bAviso] :
       {std::pair{"0/2", false}, std::pair{"1/2", true}, std::pair{"0/1", true}}) {
    SCOPED_TRACE(sFragmento);
    const Proceso r = CorrerEn(c, {"--seed", sDesde, "--replicates", "10", "--shard", sFragmento});
    EXPECT_EQ(r.iEstado, 0) << r.sErrores;
    EXPECT_EQ(r.sErrores.find("2147483648") != std::string::npos, bAviso) << r.sErrores;
  }
}

// From a line past the end of a run that ends: the reports and no line, the
// statistics' header alone, a summary whose cycles are none, and a word
// that says why.
TEST(DesdeMasAllaDelFinal, NingunaLinea) {
  const Caso c = LeerCaso("case037");
  ASSERT_TRUE(c.Final());
  const std::string sDesde = std::to_string(*c.Final() + 1);
  CorridaDeCaso oCorrida;
  CorrerCaso(c,
             {"--seed", std::to_string(c.iSemilla), "--from-cycle", sDesde, "--stats", "s.csv",
              "--summary", "r.json"},
             oCorrida);
  const Proceso& r = oCorrida.r;
  EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_EQ(SinPresentacion(r.sSalida), c.sInformes + "\n");
  EXPECT_NE(r.sErrores.find("warning: --from-cycle " + sDesde + ": the run ends before"),
            std::string::npos)
      << r.sErrores;
  EXPECT_EQ(LeerArchivo(oCorrida.oDirectorio.Ruta() / "s.csv"),
            "line,alive,deaths,min_stability,mean_stability,max_stability\n");
  const std::string sResumen = LeerArchivo(oCorrida.oDirectorio.Ruta() / "r.json");
  EXPECT_NE(sResumen.find("\"ends_after\":" + std::to_string(*c.Final()) + ","), std::string::npos)
      << sResumen;
  EXPECT_NE(sResumen.find("\"stop\":\"extinct\",\"cycles\":null,"), std::string::npos) << sResumen;
}

// A world that never ends, from near the last line that has a number: it
// stops there, as at a cap, and never numbers a line 0 again.
TEST(UltimaLinea, ParaSinDarLaVuelta) {
  const Caso c = LeerCaso("case001");
  CorridaDeCaso oCorrida;
  CorrerCaso(c,
             {"--seed", "7", "--from-cycle", "18446744073709551613", "--stats", "s.csv",
              "--summary", "r.json"},
             oCorrida);
  const Proceso& r = oCorrida.r;
  ASSERT_FALSE(r.bVencido || r.bCortado);
  EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  // Lines 2^64 - 3 to 2^64 - 1, on standard output and as statistics rows.
  const std::string sMarca = "\n\nSobreviven: ";
  std::size_t iLineas = 0;
  for (std::size_t i = r.sSalida.find(sMarca); i != std::string::npos;
       i = r.sSalida.find(sMarca, i + 1)) {
    ++iLineas;
  }
  EXPECT_EQ(iLineas, 3U);
  std::istringstream oFilas(LeerArchivo(oCorrida.oDirectorio.Ruta() / "s.csv"));
  std::vector<std::string> oNumeros;
  for (std::string sFila; std::getline(oFilas, sFila);)
    oNumeros.push_back(sFila.substr(0, sFila.find(',')));
  EXPECT_EQ(oNumeros, (std::vector<std::string>{"line", "18446744073709551613",
                                                "18446744073709551614", "18446744073709551615"}));
  const std::string sResumen = LeerArchivo(oCorrida.oDirectorio.Ruta() / "r.json");
  EXPECT_NE(sResumen.find("\"stop\":\"cap\",\"cycles\":18446744073709551615,"), std::string::npos)
      << sResumen;
}

// ---------------------------------------------------------------------------
// A failed write of any output ends the run with status 4 and says why.

struct Escritura {
  const char* sNombre;
  std::vector<std::string> oArgumentos;
  Destino eDestino;
};

void PrintTo(const Escritura& o, std::ostream* pSalida) { *pSalida << o.sNombre; }

const Escritura kEscrituras[] = {
    {"Destinos", {"-n", "5", "--fates", "/dev/full"}, Destino::kTubo},
    {"Estadisticas", {"-n", "5", "--stats", "/dev/full"}, Destino::kTubo},
    {"EstadisticasEnSilencio", {"-q", "--stats", "/dev/full"}, Destino::kTubo},
    {"Resumen", {"-n", "5", "--summary", "/dev/full"}, Destino::kTubo},
    {"ResumenEnLaSalida", {"-q", "--summary", "-"}, Destino::kLleno},
    {"CarpetaQueNoExiste", {"-n", "5", "--fates", "no/such/dir/f.csv"}, Destino::kTubo},
    {"SalidaLlena", {"-n", "5"}, Destino::kLleno},
    {"BarridoEnSalidaLlena", {"--replicates", "4"}, Destino::kLleno},
    {"AjustesEnSalidaLlena", {"--print-settings"}, Destino::kLleno},
    {"RevisarEnSalidaLlena", {"--check"}, Destino::kLleno},
    {"AyudaEnSalidaLlena", {"--help"}, Destino::kLleno},
    {"VersionEnSalidaLlena", {"--version"}, Destino::kLleno},
};

class EscrituraFallida : public testing::TestWithParam<Escritura> {};

TEST_P(EscrituraFallida, TerminaConEstado4) {
  // A world whose organisms live for ever: only the cap or a failure stops it.
  const Caso c = LeerCaso("case001");
  std::vector<std::string> oArgumentos = {"--seed", "7"};
  oArgumentos.insert(oArgumentos.end(), GetParam().oArgumentos.begin(),
                     GetParam().oArgumentos.end());
  const Proceso r = CorrerEn(c, oArgumentos, GetParam().eDestino);
  EXPECT_EQ(r.iSenal, 0);
  EXPECT_EQ(r.iEstado, 4);
  EXPECT_NE(r.sErrores, "");
}

INSTANTIATE_TEST_SUITE_P(Archivos, EscrituraFallida, testing::ValuesIn(kEscrituras),
                         [](const testing::TestParamInfo<Escritura>& i) {
                           return i.param.sNombre;
                         });

// ---------------------------------------------------------------------------
// Bad usage: status 2, the reason and the usage line on standard error,
// nothing on standard output.

TEST(MalUso, Estado2YLineaDeUso) {
  const Caso c = LeerCaso("case037");
  struct Malo {
    std::vector<std::string> oArgumentos;
    const char* sNombrado;  // what the message must name
  };
  const Malo kMalos[] = {
      {{"--no-such-option"}, "--no-such-option"},
      {{"--seed", "x"}, "x"},
      {{"--seed", "-1"}, "-1"},
      {{"--set", "iNoExiste=1"}, "iNoExiste"},
      {{"--set", "iTotalOrg=99999999999"}, "99999999999"},
      {{"--shard", "1/2"}, "--shard"},
      {{"-n", "5", "--from-cycle", "6"}, "--from-cycle 6"},
      {{"--replicates", "2", "--fates", "f.csv"}, "--fates"},
      {{"a.ini", "b.ini"}, "b.ini"},
      {{"--sed", "42"}, "unknown option '--sed'; did you mean --seed?"},
      {{"--fates", "-q"}, "--fates=./-q"},
      {{"--stats", "-", "-n", "3"}, "--stats -"},
      {{"--summary", ""}, "--summary"},
  };
  for (const Malo& o : kMalos) {
    SCOPED_TRACE(o.sNombrado);
    const Proceso r = CorrerEn(c, o.oArgumentos);
    EXPECT_EQ(r.iEstado, 2);
    EXPECT_EQ(r.sSalida, "");
    EXPECT_NE(r.sErrores.find("Usage: quimeral [OPTION]... [SETTINGS_FILE]"), std::string::npos)
        << r.sErrores;
    EXPECT_NE(r.sErrores.find(o.sNombrado), std::string::npos) << r.sErrores;
  }
  const Proceso h = CorrerEn(c, {"--help"});
  EXPECT_EQ(h.iEstado, 0);
  EXPECT_NE(h.sSalida.find("--replicates"), std::string::npos);
  const Proceso v = CorrerEn(c, {"--version"});
  EXPECT_EQ(v.iEstado, 0);
  EXPECT_TRUE(v.sSalida.starts_with("quimeral ")) << v.sSalida;
}

}  // namespace
}  // namespace quimeral::e2e
