// The run loop over any part of a run: where Prever says a part stops is
// where Ejecutar stops, and the lines of a part are those of the whole run
// (every line from the steady or final one on being the same).
#include "sim/corrida.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "salida/salida.h"
#include "sim/destinos.h"
#include "sim/mundo.h"
#include "tests/mundo_prueba.h"

namespace quimeral {
namespace {

// An organism of a species of its own holding iMas materials that add one
// and iMenos that take one in every cycle.
struct Vida {
  std::int32_t iTolMin, iTolMax;
  std::int32_t iMas, iMenos;  // at least one of each
};

struct MundoDeVidas {
  const char* sNombre;
  std::vector<Vida> oVidas;
};

const MundoDeVidas kMundos[] = {
    {"Extinto", {{0, 10, 4, 1}, {0, 10, 1, 2}, {0, 4, 3, 1}}},        // last lines 1, 5, 1
    {"ConInmortales", {{0, 10, 2, 1}, {3, 8, 1, 1}, {-1, 1, 2, 2}}},  // 5, never, never
    {"SoloInmortales", {{0, 0, 1, 1}}},
    {"Vacio", {}},
    {"MuerenEnElPrimerCiclo", {{4, 4, 2, 1}, {4, 4, 1, 2}}},
};

void Levantar(prueba::MundoPrueba& p, const std::vector<Vida>& oVidas) {
  prueba::Plano oPlano;
  oPlano.oTipos = {"x+1", "x-1"};  // no environments: every sum is 0
  for (const Vida& v : oVidas) {
    oPlano.oEspecies.push_back({v.iTolMin, v.iTolMax, {{1, v.iMenos}, {0, v.iMas}}});
    for (int i = 0; i < v.iMas; ++i) oPlano.oMateriales.push_back({0, 0, 0});
    for (int i = 0; i < v.iMenos; ++i) oPlano.oMateriales.push_back({1, 0, 0});
  }
  oPlano.iNumOrganismos = static_cast<std::uint32_t>(oVidas.size());
  ASSERT_NO_FATAL_FAILURE(prueba::Levantar(p, oPlano));
  for (std::uint32_t j = 0; j < oPlano.iNumOrganismos; ++j)
    ASSERT_EQ(p.oEtapas.ArmarOrganismo(j, j), Retorno::kHecho);
}

constexpr std::uint64_t kLejos = 1'000'000'000'000;

std::vector<Tramo> Tramos() {
  std::vector<Tramo> o;
  for (const std::uint64_t iDesde :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{5}, std::uint64_t{6},
        std::uint64_t{7}, kLejos, kUltimaLinea - 3}) {
    for (const std::optional<std::uint64_t> oHasta :
         {std::optional<std::uint64_t>(), std::optional<std::uint64_t>(iDesde),
          std::optional<std::uint64_t>(iDesde + 3)}) {
      for (const bool bEstable : {false, true}) o.push_back({iDesde, oHasta, bEstable});
    }
  }
  return o;
}

// The survivors lines of a run's output, each with its "\n\n" in front.
std::vector<std::string> Lineas(const std::string& sTexto) {
  std::vector<std::string> o;
  const std::string sMarca = "\n\nSobreviven: ";
  for (std::size_t i = sTexto.find(sMarca); i != std::string::npos;) {
    const std::size_t iSiguiente = sTexto.find(sMarca, i + 1);
    o.push_back(
        sTexto.substr(i, iSiguiente == std::string::npos ? std::string::npos : iSiguiente - i));
    i = iSiguiente;
  }
  if (!o.empty() && o.back().ends_with('\n')) o.back().pop_back();  // the run's last line end
  return o;
}

std::size_t Listados(const std::string& sLinea) {
  return static_cast<std::size_t>(std::count(sLinea.begin(), sLinea.end(), '['));
}

TEST(Prever, DondeParaEjecutar) {
  constexpr std::uint64_t kLineasSinFin = 40;  // lines a run that never stops is followed
  int iSinFin = 0;
  int iPasados = 0;
  for (const MundoDeVidas& w : kMundos) {
    prueba::MundoPrueba p;
    ASSERT_NO_FATAL_FAILURE(Levantar(p, w.oVidas));
    Destinos d;
    ASSERT_TRUE(d.Construir(p.oMundo, 1).Bien());
    // The whole run up to the line from which all are the same.
    const std::uint64_t iUltima = d.LineaFinal() ? *d.LineaFinal() : *d.LineaEstable();
    prueba::SalidaEnMemoria oEntera;
    Ejecutar(d, oEntera, {0, iUltima, false});
    const std::vector<std::string> oEnteras = Lineas(oEntera.Capturado());
    ASSERT_EQ(oEnteras.size(), iUltima + 1) << w.sNombre;
    const auto LineaEntera = [&](std::uint64_t k) { return oEnteras[std::min(k, iUltima)]; };

    for (const Tramo& t : Tramos()) {
      SCOPED_TRACE(testing::Message() << w.sNombre << " desde " << t.iDesde << " hasta "
                                      << (t.oHasta ? std::to_string(*t.oHasta) : "-")
                                      << (t.bHastaEstable ? " estable" : ""));
      const Recorrido oPrevisto = Prever(d, t);
      // Past the end of a run that ends, no line is printed.
      const bool bPasado = d.LineaFinal() && t.iDesde > *d.LineaFinal();
      EXPECT_EQ(oPrevisto.oUltimaLinea.has_value(), !bPasado);
      // A run that lives on stops only at the last line that has a number.
      const bool bSinFin =
          oPrevisto.oUltimaLinea && *oPrevisto.oUltimaLinea - t.iDesde >= kLineasSinFin;
      // Every line seen, checked against the whole run as it goes.
      std::uint64_t iVistas = 0;
      const Observador oMirar = [&](const Linea& l) {
        EXPECT_EQ(l.iLinea, t.iDesde + iVistas);
        EXPECT_EQ(l.piVivos.size(), Listados(LineaEntera(l.iLinea)));
        const std::size_t iAntes =
            l.iLinea == 0 ? l.piVivos.size() : Listados(LineaEntera(l.iLinea - 1));
        EXPECT_EQ(l.iMuertes, iAntes - l.piVivos.size());
        return ++iVistas < kLineasSinFin || !bSinFin;
      };
      prueba::SalidaEnMemoria oSalida;
      const Recorrido r = Ejecutar(d, oSalida, t, oMirar);
      if (bSinFin) {
        // Still going when the observer stopped it.
        ++iSinFin;
        EXPECT_TRUE(d.Inmortales() > 0 && !t.oHasta && !t.bHastaEstable);
        EXPECT_EQ(oPrevisto.eFinal, Final::kTope);
        EXPECT_EQ(oPrevisto.oUltimaLinea, kUltimaLinea);
        EXPECT_EQ(r.eFinal, Final::kSalidaFallida);
        EXPECT_EQ(r.oUltimaLinea, t.iDesde + kLineasSinFin - 1);
        continue;
      }
      EXPECT_EQ(r.eFinal, oPrevisto.eFinal);
      EXPECT_EQ(r.oUltimaLinea, oPrevisto.oUltimaLinea);
      if (bPasado) {
        ++iPasados;
        EXPECT_EQ(r.eFinal, Final::kExtinta);
        EXPECT_EQ(oSalida.Capturado(), "\n");
        EXPECT_EQ(iVistas, 0U);
        continue;
      }
      ASSERT_TRUE(r.oUltimaLinea);
      const std::uint64_t iUltimaImpresa = *r.oUltimaLinea;
      ASSERT_GE(iUltimaImpresa, t.iDesde);
      std::string sEsperado;
      for (std::uint64_t k = t.iDesde;; ++k) {  // up to kUltimaLinea itself
        sEsperado += LineaEntera(k);
        if (k == iUltimaImpresa) break;
      }
      EXPECT_EQ(oSalida.Capturado(), sEsperado + "\n");
      EXPECT_EQ(iVistas, iUltimaImpresa - t.iDesde + 1);
    }
  }
  EXPECT_GT(iSinFin, 0);
  EXPECT_GT(iPasados, 0);
}

}  // namespace
}  // namespace quimeral
