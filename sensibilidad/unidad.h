// Points of the unit cube, one coordinate a key, and how a coordinate
// becomes a key's integer. A coordinate is kept as an exact fraction, so
// that the integer it maps to never depends on a rounding.
#pragma once

#include <cstdint>

namespace quimeral::sensibilidad {

// iNumerador / iDenominador, in [0, 1]; the denominator is never 0.
struct Fraccion {
  std::uint64_t iNumerador = 0;
  std::uint64_t iDenominador = 1;

  double Valor() const {
    return static_cast<double>(iNumerador) / static_cast<double>(iDenominador);
  }
};

// The integer of [iDesde, iHasta] that coordinate u stands for:
// iDesde + floor(u * (iHasta - iDesde + 1)), capped at iHasta (u = 1 would
// land one past it). Every integer of the range gets an equal share of the
// unit interval.
std::int32_t EnteroDeUnidad(Fraccion u, std::int32_t iDesde, std::int32_t iHasta);

}  // namespace quimeral::sensibilidad
