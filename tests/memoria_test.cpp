// The memory a world may take: MemAvailable, or the container's limit when
// that is smaller.
#include "sim/memoria.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace quimeral {
namespace {

constexpr std::uint64_t kKiB = 1024;

TEST(Memoria, DisponibleDeLosTextosDelSistema) {
  const std::string sMeminfo =
      "MemTotal:       16000000 kB\nMemFree:         1000000 kB\n"
      "MemAvailable:    8000000 kB\nBuffers:          100 kB\n";
  const std::string sSinAvailable = "MemTotal:       16000000 kB\nMemFree:         1000000 kB\n";
  struct Caso {
    const char* sNombre;
    std::string sMeminfo, sV2, sV1;
    std::optional<std::uint64_t> iEsperado;
  };
  const Caso kCasos[] = {
      {"SoloMeminfo", sMeminfo, "", "", 8000000 * kKiB},
      {"SinMemAvailableValeMemTotal", sSinAvailable, "", "", 16000000 * kKiB},
      {"LimiteV2Menor", sMeminfo, "536870912\n", "", 536870912},
      {"LimiteV2Mayor", sMeminfo, "17179869184000\n", "", 8000000 * kKiB},
      {"LimiteV2SinLimite", sMeminfo, "max\n", "", 8000000 * kKiB},
      {"LimiteV1Menor", sMeminfo, "", "1073741824\n", 1073741824},
      // What v1 reports when no limit is set: a number beyond any machine.
      {"LimiteV1SinLimite", sMeminfo, "", "9223372036854771712\n", 8000000 * kKiB},
      {"ElMenorDeLosDos", sMeminfo, "2000000000", "1000000000", 1000000000},
      {"SinMeminfoValeElLimite", "", "300000000\n", "", 300000000},
      {"NadaQueLeer", "", "", "", std::nullopt},
      {"LimiteIlegible", sMeminfo, "12abc\n", "-5\n", 8000000 * kKiB},
      // A name that merely starts like the one looked for is another line.
      {"NombreParecido", "MemAvailableX: 5 kB\nMemTotal: 7 kB\n", "", "", 7 * kKiB},
      // Saturates instead of wrapping.
      {"Enorme", "MemAvailable: 18446744073709551615 kB\n", "", "", UINT64_MAX},
  };
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.sNombre);
    EXPECT_EQ(MemoriaDisponibleDe(c.sMeminfo, c.sV2, c.sV1), c.iEsperado);
  }
}

}  // namespace
}  // namespace quimeral
