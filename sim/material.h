// A material: one unit of a material type at a fixed point of the plane. Its
// identifier is its index in the world's materials.
#pragma once

#include <cstdint>

namespace quimeral {

struct Material {
  std::uint32_t iX;
  std::uint32_t iY;
  // A type is drawn as a remainder of a number below 32768, so it always
  // fits in 16 bits; this keeps the record at 12 bytes.
  std::uint16_t iTipo;
  std::uint8_t bUsado;  // 1 once an organism has claimed it

  // Three draws, in this order: the type, x, y.
  void Inicializar(std::uint32_t iXmin, std::uint32_t iYmin, std::uint32_t iXmax,
                   std::uint32_t iYmax, std::uint32_t iNumTipos);
};

}  // namespace quimeral
