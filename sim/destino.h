// One organism alive after setup and its fate: where it starts, how much
// its stability moves in every cycle, and the last survivors line that
// lists it (line k is the one printed after k cycles).
#pragma once

#include <cstdint>
#include <limits>

namespace quimeral {

// The last line of an organism that never dies.
inline constexpr std::uint64_t kNunca = std::numeric_limits<std::uint64_t>::max();

struct Destino {
  std::uint32_t iOrganismo;
  std::int32_t iEstabilidad;   // at start, inside its species' band
  std::int64_t iCambio;        // per cycle
  std::uint64_t iUltimaLinea;  // the last line listing it; kNunca

  bool VivoEn(std::uint64_t k) const { return k <= iUltimaLinea; }
  // Its stability after k cycles: where it stands while alive, and the value
  // at which it died ever after.
  std::int64_t EstabilidadTras(std::uint64_t k) const;
  // The same for a line that lists it (k <= iUltimaLinea), where it lies
  // inside its band.
  std::int32_t EstabilidadEn(std::uint64_t k) const {
    return static_cast<std::int32_t>(iEstabilidad + static_cast<std::int64_t>(k) * iCambio);
  }
};

}  // namespace quimeral
