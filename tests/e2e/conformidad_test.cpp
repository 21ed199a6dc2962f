// The conformance worlds: each folder of tests/data/cases holds a settings
// file, the seed its run must get, and every byte the program must print
// after the banner (the whole run, or the start of a run that goes on).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "e2e/casos.h"
#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

namespace fs = std::filesystem;

// The value of a true/false field of meta.json; none when it is missing or
// not a boolean.
std::optional<bool> Bandera(const nlohmann::json& oMeta, const char* sCampo) {
  const auto it = oMeta.find(sCampo);
  if (it == oMeta.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// Where `sObtenido` first parts from `sEsperado`, shown with some context;
// empty when `sEsperado` is all of it, or its start when `bPrefijo`.
std::string Discrepancia(const std::string& sEsperado, const std::string& sObtenido,
                         bool bPrefijo) {
  const auto oPar =
      std::mismatch(sEsperado.begin(), sEsperado.end(), sObtenido.begin(), sObtenido.end());
  const std::size_t i = static_cast<std::size_t>(oPar.first - sEsperado.begin());
  if (i == sEsperado.size() && (bPrefijo || i == sObtenido.size())) return {};
  const std::size_t iDesde = i < 60 ? 0 : i - 60;
  return "first difference at byte " + std::to_string(i) + " of " +
         std::to_string(sEsperado.size()) + " expected, " + std::to_string(sObtenido.size()) +
         " printed\nexpected: ..." + sEsperado.substr(iDesde, i - iDesde + 60) + "\nprinted:  ..." +
         sObtenido.substr(std::min(iDesde, sObtenido.size()), i - iDesde + 60);
}

class Conformidad : public testing::TestWithParam<std::string> {};

TEST_P(Conformidad, SalidaIgualALaEsperada) {
  const fs::path oCaso = fs::path(QUIMERAL_CASOS) / GetParam();
  const std::string sEsperado = LeerArchivo(oCaso / "expected");
  const nlohmann::json oMeta = nlohmann::json::parse(LeerArchivo(oCaso / "meta.json"), nullptr,
                                                     /*allow_exceptions=*/false);
  ASSERT_TRUE(oMeta.is_object()) << "meta.json is not a JSON object";
  const std::optional<bool> bTermino = Bandera(oMeta, "ended_by_itself");
  const std::optional<bool> bRecortado = Bandera(oMeta, "truncated_by_max_bytes");
  ASSERT_TRUE(bTermino && bRecortado) << "meta.json lacks its flags";
  const bool bCompleta = *bTermino && !*bRecortado;

  // The same bytes whatever language the reader speaks.
  for (const std::vector<std::string>& oEntorno : {std::vector<std::string>{}, kEnEspanol}) {
    SCOPED_TRACE(oEntorno.empty() ? "no locale" : oEntorno[0]);
    DirectorioTemporal oDirectorio;
    oDirectorio.Escribir("Quimeral.ini", LeerArchivo(oCaso / "Quimeral.ini"));
    Ejecucion e;
    e.oDirectorio = oDirectorio.Ruta();
    e.oPrimerSegundo = std::stoll(LeerArchivo(oCaso / "seed")) - 1;
    e.iTope = sEsperado.size() + 4096;
    e.oEntorno = oEntorno;
    const Proceso r = Correr(e);

    ASSERT_FALSE(r.bVencido) << "still running after " << e.iPlazoSegundos << " s";
    // The worlds' files are full of odd lines: warned about, never refused.
    EXPECT_TRUE(SoloAvisos(r.sErrores)) << r.sErrores;
    const std::optional<std::string> sResto = SinPresentacion(r.sSalida);
    ASSERT_TRUE(sResto) << "no banner in: " << r.sSalida;
    EXPECT_EQ(Discrepancia(sEsperado, *sResto, !bCompleta), "");
    // A run that goes on is stopped by us; one that ends must end well.
    if (bCompleta) {
      EXPECT_FALSE(r.bCortado) << "printed more than expected";
    }
    if (!r.bCortado) {
      EXPECT_EQ(r.iSenal, 0);
      EXPECT_EQ(r.iEstado, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Mundos, Conformidad, testing::ValuesIn(Casos()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
}  // namespace quimeral::e2e
