// A material: one unit of a material type at a fixed point of the plane. Its
// identifier is its index in the world's materials.
#pragma once

#include <cstdint>
#include <span>

#include "random/azar.h"

namespace quimeral {

struct Material {
  std::uint32_t iX;
  std::uint32_t iY;
  // A type is drawn as a remainder of a number below 32768, so it always
  // fits in 16 bits; this keeps the record at 12 bytes.
  std::uint16_t iTipo;
};

// How materials are drawn: three draws each, in this order: the type (a
// remainder by the number of types), x, y (remainders by the plane's spans
// added to its low corner). A fixed count per material, so the draws of any
// run of materials start at a state Saltar can reach.
class SorteoDeMateriales {
 public:
  static constexpr std::uint64_t kSorteosPorMaterial = 3;

  // Sortear needs spans and a number of types other than 0.
  SorteoDeMateriales(std::uint32_t iXmin, std::uint32_t iYmin, std::uint32_t iXmax,
                     std::uint32_t iYmax, std::uint32_t iNumTipos)
      : iXmin_(iXmin),
        iYmin_(iYmin),
        oRestoTipo_(iNumTipos),
        oRestoX_(iXmax - iXmin),
        oRestoY_(iYmax - iYmin) {}

  // Draws p in order from oAzar and adds one to piConteo[type] for each.
  void Sortear(std::span<Material> p, Corriente& oAzar, std::uint32_t* piConteo) const;

 private:
  std::uint32_t iXmin_;
  std::uint32_t iYmin_;
  RestoDeAzar oRestoTipo_;
  RestoDeAzar oRestoX_;
  RestoDeAzar oRestoY_;
};

}  // namespace quimeral
