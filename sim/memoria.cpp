#include "sim/memoria.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

#include "sim/destinos.h"
#include "sim/mundo.h"

namespace quimeral {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t Por(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > kMax / a) return kMax;
  return a * b;
}

std::uint64_t Mas(std::uint64_t a, std::uint64_t b) { return b > kMax - a ? kMax : a + b; }

}  // namespace

std::uint64_t MemoriaDelMundo(const Mundo& m) {
  const std::uint64_t iTipos = std::min<std::uint64_t>(m.iNumTipos, 32768);
  std::uint64_t n = Por(m.iNumAmbientes, sizeof(Ambiente));
  n = Mas(n, Por(m.iNumTipos, sizeof(Tipo)));
  // Each material, its place in its type's list, and its entry among the claims.
  n = Mas(n, Por(m.iNumMateriales, sizeof(Material) + 2 * sizeof(std::uint32_t)));
  n = Mas(n, Por(m.iNumEspecies, sizeof(Especie)));
  n = Mas(n, Por(Por(m.iNumEspecies, m.iTiposPorEspecie), 2 * sizeof(std::int32_t)));
  // Each organism, its fate, and what working the fates out and listing the
  // living take.
  n = Mas(n, Por(m.iNumOrganismos, sizeof(Organismo) + sizeof(Destino) +
                                       2 * sizeof(std::uint32_t) + sizeof(std::int64_t)));
  n = Mas(n, Por(iTipos + 1, 3 * sizeof(std::uint32_t)));
  return n;
}

std::optional<std::uint64_t> MemoriaDisponible() {
  // The memory that can be had now without swapping, when the system tells;
  // else all of it. A world larger than that would end in the out-of-memory
  // killer rather than in a clear refusal.
  std::ifstream oArchivo("/proc/meminfo");
  std::string sNombre;
  std::uint64_t iKilobytes = 0;
  std::optional<std::uint64_t> iTotal;
  while (oArchivo >> sNombre >> iKilobytes) {
    if (sNombre == "MemAvailable:") return Por(iKilobytes, 1024);
    if (sNombre == "MemTotal:") iTotal = Por(iKilobytes, 1024);
    oArchivo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return iTotal;
}

}  // namespace quimeral
