// What is read from an input of unknown size is held to a memory budget as
// it grows: a design's table and the seeds of the point being read. The
// budgets here are a few KiB, so the boundary is met without gigabytes: an
// array doubles from 1024 elements, and a growth is refused when the old
// array and the new would together pass the budget.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lab/experimentos/diseno.h"
#include "lab/experimentos/filas_por_punto.h"
#include "tests/prueba.h"

namespace quimeral::lab {
namespace {

struct CasoDeDiseno {
  std::size_t iClaves;
  std::uint64_t iFilas;
  std::uint64_t iLineaRechazada;  // 0: the whole design fits
};

// 48 KiB hold the growth from 4096 values to 8192, (4096 + 8192) * 4
// bytes, and not the next one.
constexpr std::uint64_t kCupoDeDiseno = std::uint64_t{48} << 10;

TEST(CupoDeDiseno, LaTablaSeRechazaAlCrecerPasadoElCupo) {
  const CasoDeDiseno kCasos[] = {
      {1, 8192, 0},
      {1, 8193, 8194},  // the 8193rd value, on the row after the header's 8193rd
      {2, 4096, 0},
      {2, 4097, 4098},
  };
  for (const CasoDeDiseno& c : kCasos) {
    SCOPED_TRACE(std::to_string(c.iClaves) + " keys, " + std::to_string(c.iFilas) + " rows");
    LectorDeDiseno oLector{Cupo(kCupoDeDiseno)};
    std::string sError;
    ASSERT_TRUE(oLector.Linea(1, c.iClaves == 1 ? "iTotalOrg" : "iTotalOrg,iXmax", sError));
    const std::string sFila = c.iClaves == 1 ? "7" : "7,8";
    std::uint64_t iLinea = 2;
    for (; iLinea <= c.iFilas + 1; ++iLinea) {
      if (!oLector.Linea(iLinea, sFila, sError)) break;
    }
    if (c.iLineaRechazada == 0) {
      EXPECT_FALSE(oLector.SinMemoria()) << sError;
      const std::optional<Diseno> o = oLector.Fin(sError);
      ASSERT_TRUE(o) << sError;
      EXPECT_EQ(o->Puntos(), c.iFilas);
      EXPECT_EQ(o->Valor(c.iFilas - 1, c.iClaves - 1), c.iClaves == 1 ? 7 : 8);
      continue;
    }
    EXPECT_TRUE(oLector.SinMemoria());
    EXPECT_EQ(iLinea, c.iLineaRechazada);
    EXPECT_EQ(sError, "line " + std::to_string(c.iLineaRechazada) +
                          ": the design's points read so far already need 1 MB of memory and "
                          "the machine has 1 MB free; ask for fewer points");
  }
}

// Rows of one point, each with a seed of its own, and a second point of the
// same seeds after them.
std::string Filas(std::uint64_t iDelPrimero, std::uint64_t iDelSegundo) {
  std::string s = CabeceraDeFilas({"iTotalOrg"});
  for (std::uint64_t i = 0; i < iDelPrimero + iDelSegundo; ++i) {
    FilaDeCorrida f{i < iDelPrimero ? 0U : 1U, {i < iDelPrimero ? 5 : 6}, Estado::kTerminado, {}};
    f.oFiguras.iSemilla = static_cast<std::uint32_t>(i < iDelPrimero ? i : i - iDelPrimero);
    s += TextoDeFila(f);
  }
  return s;
}

struct CasoDeFilas {
  std::uint64_t iDelPrimero, iDelSegundo;
  std::uint64_t iLineaRechazada;  // 0: read whole
};

// 12 KiB hold the growth from 1024 seeds to 2048, (1024 + 2048) * 4 bytes,
// and not the next one; a point's seeds are let go when it closes.
TEST(CupoDeFilas, LasSemillasDeUnPuntoSeRechazanPasadoElCupo) {
  const CasoDeFilas kCasos[] = {{2048, 0, 0}, {2049, 0, 2050}, {2000, 2000, 0}};
  for (const CasoDeFilas& c : kCasos) {
    SCOPED_TRACE(std::to_string(c.iDelPrimero) + " + " + std::to_string(c.iDelSegundo));
    prueba::DirectorioTemporal d;
    const std::string sRuta = d.Escribir("filas.csv", Filas(c.iDelPrimero, c.iDelSegundo));
    std::vector<std::uint64_t> oFilasPorPunto;
    const TomasDeFilas t{[](const std::vector<std::string>&) { return std::string(); },
                         [&](const FilaDeCorrida&, std::uint64_t iFilas, const Agregado&) {
                           oFilasPorPunto.push_back(iFilas);
                           return std::string();
                         }};
    const Resultado r = LeerFilasPorPunto("--aggregate-rows", sRuta, std::nullopt,
                                          SemillasPedidas{}, t, Cupo(12 << 10));
    if (c.iLineaRechazada == 0) {
      EXPECT_TRUE(r.Bien()) << (r.sMotivos.empty() ? "" : r.sMotivos[0]);
      std::vector<std::uint64_t> oEsperadas = {c.iDelPrimero};
      if (c.iDelSegundo > 0) oEsperadas.push_back(c.iDelSegundo);
      EXPECT_EQ(oFilasPorPunto, oEsperadas);
      continue;
    }
    EXPECT_EQ(r.eEstado, Estado::kSinMemoria);
    ASSERT_EQ(r.sMotivos.size(), 1U);
    EXPECT_EQ(r.sMotivos[0], "out of memory: " + sRuta + ": line " +
                                 std::to_string(c.iLineaRechazada) +
                                 ": the seeds of the 2048 rows of point 0 already need 1 MB of "
                                 "memory and the machine has 1 MB free");
    EXPECT_TRUE(oFilasPorPunto.empty());
  }
}

}  // namespace
}  // namespace quimeral::lab
