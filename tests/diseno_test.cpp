// The points of an experiment: --vary lists and ranges, the grid's order,
// design files read back as written, and Latin hypercube samples (one value
// in every stratum of every key, the same for the same seed).
#include "lab/experimentos/diseno.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace quimeral::lab {
namespace {

// A row with no expected values means the text must be refused, so an accepted variation that
// lists no values can't be written here and has its own test further down. bRango is expected only
// for FIRST:LAST without a step: 0:10:3 parses to a plain list with the flag off.
struct CasoDeVariacion {
  const char* sTexto;
  std::vector<std::int32_t> oValores;  // empty: refused
  bool bRango = false;
};

// The iXmin row walks the whole 32-bit range: -2147483648 + 2147483647 = -1, and adding the step
// again gives 2147483646. One more step would pass the largest 32-bit integer, so the walk has to
// stop without wrapping.
const CasoDeVariacion kVariaciones[] = {
    {"iTotalOrg=3,1,2", {3, 1, 2}},
    {"iXmax=-2", {-2}},
    {"iXmax=1:4", {1, 2, 3, 4}, true},
    {"iXmax=4:1", {4, 3, 2, 1}, true},
    {"iXmax=0:10:3", {0, 3, 6, 9}},  // LAST not reached
    {"iXmax=10:0:-5", {10, 5, 0}},
    {"iXmax=7:7", {7}, true},
    {"iXmin=-2147483648:2147483647:2147483647", {-2147483648, -1, 2147483646}},
    {"iXmax", {}},
    {"iNada=1", {}},
    {"iXmx=1", {}},
    {"iXmax=", {}},
    {"iXmax=1,,2", {}},
    {"iXmax=1:5:0", {}},
    {"iXmax=1:5:-1", {}},  // the step runs away from LAST
    {"iXmax=1:2:3:4", {}},
    {"iXmax=2147483648", {}},
    {"iXmax=0x10", {}},
    {"iXmax=0:2000000:1", {}},  // more values than a --vary may list
};

TEST(AnalizarVariacion, ListasYRangos) {
  for (const CasoDeVariacion& c : kVariaciones) {
    SCOPED_TRACE(c.sTexto);
    std::string sError;
    const std::optional<Variacion> v = AnalizarVariacion(c.sTexto, sError);
    if (c.oValores.empty()) {
      // The streamed part is evaluated only when the expectation fails, that is when v holds a
      // value, so v-> is never reached on an empty optional.
      EXPECT_FALSE(v) << v->oValores.size();
      EXPECT_NE(sError.find(c.sTexto), std::string::npos) << sError;
      // An unknown key is named with the one most likely meant, as --set does.
      EXPECT_EQ(sError.find("did you mean iXmax") != std::string::npos,
                std::string_view(c.sTexto).starts_with("iXmx"))
          << sError;
      continue;
    }
    ASSERT_TRUE(v) << sError;
    EXPECT_EQ(v->oValores, c.oValores);
    EXPECT_EQ(v->bRango, c.bRango);
    if (c.bRango) {
      // The bounds are ordered even when the range is written downwards: 4:1 lists 4, 3, 2, 1 but
      // has iDesde 1 and iHasta 4.
      EXPECT_EQ(v->iDesde, *std::min_element(c.oValores.begin(), c.oValores.end()));
      EXPECT_EQ(v->iHasta, *std::max_element(c.oValores.begin(), c.oValores.end()));
    }
  }
}

// For texts known to parse: the optional is dereferenced unchecked and the error text is dropped.
Variacion Vary(const std::string& s) {
  std::string sError;
  return *AnalizarVariacion(s, sError);
}

TEST(AnalizarVariacion, UnRangoDemasiadoLargoSoloParaMuestras) {
  std::string sError;
  // These are 2000001 values, too many to list, yet accepted because no step is given; the same
  // span with :1 is refused in the table above. Only the bounds are kept, and oValores stays
  // empty.
  const std::optional<Variacion> v = AnalizarVariacion("iXmax=0:2000000", sError);
  ASSERT_TRUE(v) << sError;
  EXPECT_TRUE(v->bSoloMuestra);
  EXPECT_TRUE(v->oValores.empty());
  EXPECT_EQ(v->iHasta, 2000000);
}

TEST(Rejilla, ElUltimoCambiaMasDeprisa) {
  // 2 * 3 * 2 = 12 points. With value positions i, j, k the point is (i * 3 + j) * 2 + k, so
  // iXmax=2, iYmax=5, iTotalOrg=9 is point (1 * 3 + 0) * 2 + 1 = 7.
  const Diseno d = Diseno::Rejilla({Vary("iXmax=1,2"), Vary("iYmax=5:7"), Vary("iTotalOrg=0,9")});
  ASSERT_EQ(d.Puntos(), 12U);
  std::uint64_t p = 0;
  for (const int x : {1, 2}) {
    for (const int y : {5, 6, 7}) {
      for (const int o : {0, 9}) {
        EXPECT_EQ(d.Valor(p, 0), x) << p;
        EXPECT_EQ(d.Valor(p, 1), y) << p;
        EXPECT_EQ(d.Valor(p, 2), o) << p;
        ++p;
      }
    }
  }
  // Written as a design file and read back, the same points.
  const std::string s = DisenoCsv(d);
  EXPECT_TRUE(s.starts_with("iXmax,iYmax,iTotalOrg\n1,5,0\n1,5,9\n1,6,0\n")) << s;
  std::string sError;
  const std::optional<Diseno> e = LeerDisenoCsv(s, sError);
  ASSERT_TRUE(e) << sError;
  EXPECT_EQ(DisenoCsv(*e), s);
}

TEST(LeerDisenoCsv, NombraLaLineaYElFallo) {
  const struct {
    const char* sTexto;
    const char* sFallo;  // nullptr: read
  } kCasos[] = {
      {"iXmax\r\n3\r\n4\r\n", nullptr},
      {"iXmax,iYmax\n1,2\n\n", nullptr},
      {"iXmax, iYmax\n40, 300\n\t1 ,2\n", nullptr},  // blanks around a field
      {"iXmax,iYmx\n1,2\n", "'iYmx' no existe; did you mean iYmax"},
      {"\xEF\xBB\xBFiXmax\n3\n", nullptr},  // a byte order mark, as some editors write
      {"iXmax\n1\n\n2\n", "linea 3: ''"},
      {"\niXmax\n1\n", "linea 1: se espera una cabecera"},
      {"", "linea 1"},
      {"iXmax,iNada\n1,2\n", "'iNada'"},
      {"iXmax,iXmax\n1,2\n", "se repite"},
      {"iXmax\n", "ningun punto"},
      {"iXmax,iYmax\n1,2\n3\n", "linea 3: 1 valores"},
      {"iXmax\n1\nx\n", "linea 3: 'x'"},
      {"iXmax\n99999999999\n", "linea 2: '99999999999'"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.sTexto);
    std::string sError;
    const std::optional<Diseno> d = LeerDisenoCsv(c.sTexto, sError);
    if (c.sFallo == nullptr) {
      ASSERT_TRUE(d) << sError;
      EXPECT_GE(d->Puntos(), 1U);
    } else {
      EXPECT_FALSE(d);
      EXPECT_NE(sError.find(c.sFallo), std::string::npos) << sError;
    }
  }
  // Columns keep the file's order, not an order of their own, and Valor takes the point first and
  // the column second: (1, 0) is the second row's iYmax, -3.
  std::string sError;
  const std::optional<Diseno> d = LeerDisenoCsv("iYmax,iXmax\n1,2\n-3,4\n", sError);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Claves(), (std::vector<std::string>{"iYmax", "iXmax"}));
  EXPECT_EQ(d->Valor(1, 0), -3);
  EXPECT_EQ(d->Valor(1, 1), 4);
}

TEST(GeneradorDeDiseno, EsSplitMix64) {
  // The generator's published first outputs from state 0.
  GeneradorDeDiseno g(0);
  EXPECT_EQ(g.Siguiente(), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(g.Siguiente(), 0x6E789E6AA1B965F4ULL);
  EXPECT_EQ(g.Siguiente(), 0x06C45D188009454FULL);
  // Menor(n) stays below n, reaching both ends.
  std::set<std::uint64_t> oVistos;
  // The draws go on from the state left by the three above. With a fixed seed the result is the
  // same on every run, so finding all three values in 200 draws doesn't depend on luck.
  for (int i = 0; i < 200; ++i) {
    const std::uint64_t x = g.Menor(3);
    ASSERT_LT(x, 3U);
    oVistos.insert(x);
  }
  EXPECT_EQ(oVistos.size(), 3U);
}

TEST(MuestraLatina, UnPuntoEnCadaEstratoYLaMismaConLaMismaSemilla) {
  const struct {
    const char* sX;
    const char* sY;
    std::uint64_t N;
  } kCasos[] = {{"iXmax=0:99", "iYmax=-5:5", 11},
                {"iXmax=1:7", "iYmax=0:1000000", 7},  // one integer a stratum
                {"iXmax=-2147483648:2147483647", "iYmax=3:5", 3},
                {"iXmax=10:10", "iYmax=0:9", 1}};
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.sX);
    const std::vector<Variacion> v = {Vary(c.sX), Vary(c.sY)};
    std::string sError;
    const std::optional<Diseno> d = MuestraLatina(v, c.N, 42, sError);
    ASSERT_TRUE(d) << sError;
    ASSERT_EQ(d->Puntos(), c.N);
    for (std::size_t k = 0; k < 2; ++k) {
      const std::int64_t lo = v[k].iDesde;
      // The width is computed in 64 bits because the full 32-bit range holds 2^32 integers, one
      // more than an unsigned 32-bit number can hold.
      const std::int64_t W = std::int64_t{v[k].iHasta} - lo + 1;
      std::vector<int> oEnEstrato(c.N, 0);
      for (std::uint64_t p = 0; p < c.N; ++p) {
        const std::int64_t x = d->Valor(p, k);
        ASSERT_GE(x, lo);
        ASSERT_LE(x, v[k].iHasta);
        // Stratum s holds [lo + floor(sW/N), lo + floor((s+1)W/N)).
        std::uint64_t s = 0;
        // With W = 100 and N = 11 the first strata end before 9 and 18, so x = 9 falls in stratum
        // 1. The search stops by s = N - 1, whose end is lo + W, above any x that passed the two
        // assertions; without them s could run past oEnEstrato.
        while (lo + static_cast<std::int64_t>((s + 1) * static_cast<std::uint64_t>(W) / c.N) <= x)
          ++s;
        ++oEnEstrato[s];
      }
      // N strata each counted exactly once leave none empty and none with two points.
      EXPECT_EQ(std::count(oEnEstrato.begin(), oEnEstrato.end(), 1), static_cast<long>(c.N));
    }
    EXPECT_EQ(DisenoCsv(*MuestraLatina(v, c.N, 42, sError)), DisenoCsv(*d));
    // Small samples may coincide under two seeds: the one-point case has iXmax fixed at 10 and
    // just ten choices for iYmax.
    if (c.N > 3) {
      EXPECT_NE(DisenoCsv(*MuestraLatina(v, c.N, 43, sError)), DisenoCsv(*d));
    }
  }
  std::string sError;
  // Six strata over five integers can't each hold one: the first would run from 1 to 1 +
  // floor(5/6) = 1, its end excluded, and be empty.
  EXPECT_FALSE(MuestraLatina({Vary("iXmax=1:5")}, 6, 0, sError));
  EXPECT_NE(sError.find("5 enteros"), std::string::npos) << sError;
}

}  // namespace
}  // namespace quimeral::lab
