/*
 * Draws materials from a random stream, tallying their types as it goes.
 */
#include "sim/material.h"

namespace quimeral {

void SorteoDeMateriales::Sortear(std::span<Material> p, Corriente& oAzar,
                                 std::uint32_t* piConteo) const {
  for (Material& m : p) {
    const std::uint32_t t = oRestoTipo_(oAzar.Siguiente());
    m.iTipo = static_cast<std::uint16_t>(t);
    // The remainder is below the span, so iX never reaches iXmax.
    m.iX = iXmin_ + oRestoX_(oAzar.Siguiente());
    m.iY = iYmin_ + oRestoY_(oAzar.Siguiente());
    ++piConteo[t];
  }
}

}  // namespace quimeral
