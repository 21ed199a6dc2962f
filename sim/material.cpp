#include "sim/material.h"

#include "random/azar.h"

namespace quimeral {

void Material::Inicializar(std::uint32_t iXmin, std::uint32_t iYmin, std::uint32_t iXmax,
                           std::uint32_t iYmax, std::uint32_t iNumTipos) {
  iTipo = static_cast<std::uint16_t>(static_cast<std::uint32_t>(rand()) % iNumTipos);
  iX = iXmin + static_cast<std::uint32_t>(rand()) % (iXmax - iXmin);
  iY = iYmin + static_cast<std::uint32_t>(rand()) % (iYmax - iYmin);
  bUsado = 0;
}

}  // namespace quimeral
