// The lab's options on every conformance world, each checked against the
// world's expected text and against its fates from an independent reference:
// a seeded run is the clock run, caps and starting lines cut the whole run
// at the right lines, and the files hold what the run printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/casos.h"
#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

constexpr std::uint64_t kCiclos = 200;  // as far as the expected texts go
constexpr std::uint64_t kLejos = 1'000'000'000'000;
constexpr std::uint64_t kSinTope = std::numeric_limits<std::uint64_t>::max();

std::string N(std::uint64_t v) { return std::to_string(v); }

class Laboratorio : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { c = LeerCaso(GetParam()); }

  // The text after the banner of a run with `oArgumentos`, which must end well.
  std::string Correr(const std::vector<std::string>& oArgumentos, CorridaDeCaso& oCorrida) {
    CorrerCaso(c, oArgumentos, oCorrida);
    const Proceso& r = oCorrida.r;
    EXPECT_FALSE(r.bVencido || r.bCortado);
    EXPECT_EQ(r.iEstado, 0) << r.sErrores;
    EXPECT_EQ(SinAvisos(r.sErrores), "");
    return SinPresentacion(r.sSalida).value_or("(no banner) " + r.sSalida);
  }
  std::string Correr(const std::vector<std::string>& oArgumentos) {
    CorridaDeCaso oCorrida;
    return Correr(oArgumentos, oCorrida);
  }
  std::vector<std::string> ConSemilla(std::vector<std::string> o) const {
    o.insert(o.begin(), {"--seed", N(c.iSemilla)});
    return o;
  }
  // The last line a run from line iDesde with cap iHasta prints.
  std::uint64_t Parada(std::uint64_t iDesde, std::uint64_t iHasta) const {
    return c.Final() ? std::min(iHasta, std::max(*c.Final(), iDesde)) : iHasta;
  }
  // What a run printing lines iDesde to iParada shows after the banner:
  // past the end of a run that ends, the reports and the last line end only.
  std::string Esperado(std::uint64_t iDesde, std::uint64_t iParada) const {
    if (c.Final() && iDesde > *c.Final()) return c.sInformes + "\n";
    return c.sInformes + c.Lineas(iDesde, iParada) + "\n";
  }

  Caso c;
};

TEST_P(Laboratorio, LaSemillaDaLaCorridaDelReloj) {
  EXPECT_EQ(Correr(ConSemilla({"-n", N(kCiclos)})), Esperado(0, Parada(0, kCiclos)));
}

TEST_P(Laboratorio, ElTopeCortaTrasSuLinea) {
  for (const std::uint64_t n : {0, 1, 3, 7}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Correr(ConSemilla({"-n", N(n)})), Esperado(0, Parada(0, n)));
  }
}

TEST_P(Laboratorio, DesdeUnaLineaSonLasDeLaCorridaEntera) {
  struct Parte {
    std::uint64_t iDesde, iHasta;  // kSinTope: no -n
  };
  std::vector<Parte> oPartes = {
      {1, 4}, {5, 5}, {150, 200}, {kLejos, kLejos + 2}, {kLejos, kSinTope}};
  // Into the last lines of a long life: those that die last, dying.
  if (const auto o = c.VidaMasLarga(); o && *o > 10) oPartes.push_back({*o - 3, *o + 3});
  if (const auto o = c.VidaMasLarga(); o && *o > 10) oPartes.push_back({*o - 3, kSinTope});
  for (const Parte& p : oPartes) {
    if (p.iHasta == kSinTope && !c.Final()) continue;  // that run would never end
    SCOPED_TRACE(testing::Message() << "desde " << p.iDesde << " hasta " << p.iHasta);
    std::vector<std::string> oArgumentos = ConSemilla({"--from-cycle", N(p.iDesde)});
    if (p.iHasta != kSinTope) oArgumentos.insert(oArgumentos.end(), {"-n", N(p.iHasta)});
    EXPECT_EQ(Correr(oArgumentos), Esperado(p.iDesde, Parada(p.iDesde, p.iHasta)));
  }
}

TEST_P(Laboratorio, HastaEstableParaEnLaLineaEstable) {
  const std::uint64_t iParada = c.Final() ? *c.Final() : *c.Estable();
  // A far steady line is reached from a few lines before it.
  const std::uint64_t iDesde = iParada > kCiclos ? iParada - 2 : 0;
  EXPECT_EQ(Correr(ConSemilla({"--until-steady", "--from-cycle", N(iDesde)})),
            Esperado(iDesde, iParada));
  EXPECT_EQ(Correr(ConSemilla({"--until-steady", "-n", "0"})), Esperado(0, 0));
}

// ---------------------------------------------------------------------------
// The files.

std::string Real(double v) {
  char s[32];
  return {s, std::to_chars(s, s + sizeof s, v).ptr};
}

// The statistics rows that the survivors lines of `sTexto` call for.
std::string EstadisticasDe(const std::string& sTexto) {
  std::string s = "line,alive,deaths,min_stability,mean_stability,max_stability\n";
  const std::string sMarca = "\n\nSobreviven: ";
  std::size_t iAntes = 0;
  std::uint64_t k = 0;
  for (std::size_t i = sTexto.find(sMarca); i != std::string::npos; ++k) {
    const std::size_t iFin = sTexto.find(sMarca, i + 1);
    std::istringstream oLinea(sTexto.substr(i + sMarca.size(), iFin - i - sMarca.size()));
    std::vector<std::int64_t> oValores;
    for (std::string sPar; oLinea >> sPar;) {  // "[j,s]"
      oValores.push_back(std::stoll(sPar.substr(sPar.find(',') + 1)));
    }
    const std::size_t n = oValores.size();
    // Rows of comma-separated fields, empty ones where a line lists nobody.
    std::vector<std::string> oCampos = {N(k), N(n), N(k == 0 ? 0 : iAntes - n), "", "", ""};
    if (n > 0) {
      std::int64_t iSuma = 0;
      for (const std::int64_t v : oValores) iSuma += v;
      oCampos[3] = std::to_string(*std::min_element(oValores.begin(), oValores.end()));
      oCampos[4] = Real(static_cast<double>(iSuma) / static_cast<double>(n));
      oCampos[5] = std::to_string(*std::max_element(oValores.begin(), oValores.end()));
    }
    for (std::size_t f = 0; f < oCampos.size(); ++f) {
      s += oCampos[f];
      s += f + 1 < oCampos.size() ? ',' : '\n';
    }
    iAntes = n;
    i = iFin;
  }
  return s;
}

nlohmann::json Opcional(const std::optional<std::uint64_t>& o) {
  return o ? nlohmann::json(*o) : nlohmann::json(nullptr);
}

TEST_P(Laboratorio, ArchivosDeLaCorrida) {
  CorridaDeCaso oCorrida;
  const std::string sTexto = Correr(
      ConSemilla({"-n", N(kCiclos), "--fates", "f.csv", "--stats", "s.csv", "--summary", "r.json"}),
      oCorrida);
  const auto Archivo = [&](const char* s) { return LeerArchivo(oCorrida.oDirectorio.Ruta() / s); };
  EXPECT_EQ(Archivo("f.csv"), c.sDestinos);
  EXPECT_EQ(Archivo("s.csv"), EstadisticasDe(sTexto));

  const nlohmann::ordered_json oResumen = nlohmann::ordered_json::parse(Archivo("r.json"));
  std::vector<std::string> oClaves;
  for (const auto& [k, v] : oResumen.items()) oClaves.push_back(k);
  EXPECT_EQ(oClaves, (std::vector<std::string>{"seed", "settings", "organisms", "assembled",
                                               "immortal", "ends_after", "steady_from",
                                               "longest_life", "stop", "cycles", "seconds"}));
  const nlohmann::json o = nlohmann::json::parse(Archivo("r.json"));
  std::size_t iArmados = 0, iInmortales = 0;
  for (const FilaDestino& d : c.oDestinos) {
    iArmados += d.bVivo;
    iInmortales += d.bVivo && !d.oUltima;
  }
  const std::uint64_t iParada = Parada(0, kCiclos);
  EXPECT_EQ(o.at("seed"), c.iSemilla);
  EXPECT_EQ(o.at("settings"), c.oMeta.at("settings"));
  EXPECT_EQ(o.at("organisms"), c.oDestinos.size());
  EXPECT_EQ(o.at("assembled"), iArmados);
  EXPECT_EQ(o.at("immortal"), iInmortales);
  EXPECT_EQ(o.at("ends_after"), Opcional(c.Final()));
  EXPECT_EQ(o.at("steady_from"), Opcional(c.Estable()));
  EXPECT_EQ(o.at("longest_life"), Opcional(c.VidaMasLarga()));
  EXPECT_EQ(o.at("stop"), c.Final() && *c.Final() <= kCiclos ? "extinct" : "cap");
  EXPECT_EQ(o.at("cycles"), iParada);
  EXPECT_TRUE(o.at("seconds").is_number() && o.at("seconds") >= 0) << o.at("seconds");
}

// A quiet run prints nothing and stops where nothing changes any more, even
// when that line is far off.
TEST_P(Laboratorio, EnSilencioNadaYParaSolo) {
  CorridaDeCaso oCorrida;
  CorrerCaso(c, ConSemilla({"-q", "--summary", "r.json"}), oCorrida);
  const Proceso& r = oCorrida.r;
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.iEstado, 0);
  EXPECT_EQ(r.sSalida, "");
  EXPECT_EQ(SinAvisos(r.sErrores), "");
  const nlohmann::json o =
      nlohmann::json::parse(LeerArchivo(oCorrida.oDirectorio.Ruta() / "r.json"));
  EXPECT_EQ(o.at("stop"), c.Final() ? "extinct" : "steady");
  EXPECT_EQ(o.at("cycles"), c.Final() ? *c.Final() : *c.Estable());
}

// The settings in effect, written as a settings file: they are the world's,
// and reading them back gives them again.
TEST_P(Laboratorio, AjustesQueSeLeenIgual) {
  CorridaDeCaso oCorrida;
  CorrerCaso(c, {"--print-settings"}, oCorrida);
  ASSERT_EQ(oCorrida.r.iEstado, 0) << oCorrida.r.sErrores;
  const std::string sAjustes = oCorrida.r.sSalida;
  nlohmann::json oLeidos = nlohmann::json::object();
  std::istringstream oTexto(sAjustes);
  for (std::string sLinea; std::getline(oTexto, sLinea);) {
    const std::size_t iIgual = sLinea.find(" = ");
    ASSERT_NE(iIgual, std::string::npos) << sLinea;
    ASSERT_TRUE(sLinea.ends_with(";")) << sLinea;
    oLeidos[sLinea.substr(0, iIgual)] =
        std::stoll(sLinea.substr(iIgual + 3, sLinea.size() - iIgual - 4));
  }
  EXPECT_EQ(oLeidos, c.oMeta.at("settings"));

  Caso oOtro = c;
  oOtro.sAjustes = sAjustes;
  CorridaDeCaso oDeNuevo;
  CorrerCaso(oOtro, {"--print-settings"}, oDeNuevo);
  EXPECT_EQ(oDeNuevo.r.sSalida, sAjustes);
}

INSTANTIATE_TEST_SUITE_P(Mundos, Laboratorio, testing::ValuesIn(Casos()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
}  // namespace quimeral::e2e
