#include "common/generador_de_diseno.h"

namespace quimeral {

std::uint64_t GeneradorDeDiseno::Siguiente() {
  std::uint64_t z = (iEstado_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t GeneradorDeDiseno::Menor(std::uint64_t n) {
  // The largest multiple of n that fits, so every residue is equally likely.
  const std::uint64_t iTope = std::uint64_t(0) - (std::uint64_t(0) - n) % n;
  for (;;) {
    const std::uint64_t x = Siguiente();
    if (iTope == 0 || x < iTope) return x % n;
  }
}

GeneradorDeDiseno GeneradorDeDiseno::Flujo(std::uint64_t iSemilla, std::uint64_t iFlujo) {
  GeneradorDeDiseno oMezcla(iSemilla ^ (iFlujo * 0xD1B54A32D192ED03ULL));
  return GeneradorDeDiseno(oMezcla.Siguiente());
}

}  // namespace quimeral
