/*
 * Maps an exact fraction onto an inclusive integer range with integer arithmetic alone, widening
 * before each step that could overflow.
 */
#include "sensibilidad/unidad.h"

namespace quimeral::sensibilidad {

std::int32_t EnteroDeUnidad(Fraccion u, std::int32_t iDesde, std::int32_t iHasta) {
  __extension__ typedef unsigned __int128 Producto;
  // The width of a 32-bit range needs 33 bits, the product up to 97.
  const std::uint64_t iAncho =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(iHasta) - iDesde) + 1;
  // Over [-1, 1] the width is 3: u = 1/2 gives step 1 and so 0, while u = 1 gives step 3, cut to
  // 2.
  const std::uint64_t iPaso =
      static_cast<std::uint64_t>(Producto{u.iNumerador} * iAncho / u.iDenominador);
  const std::uint64_t iTope = iAncho - 1;
  const std::uint64_t iDesplazamiento = iPaso < iTope ? iPaso : iTope;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(iDesde) +
                                   static_cast<std::int64_t>(iDesplazamiento));
}

}  // namespace quimeral::sensibilidad
