// A species: a recipe of distinct material types with the quantity of each,
// and the inclusive band inside which an organism's stability must stay.
#pragma once

#include <cstdint>
#include <span>

namespace quimeral {

struct Especie {
  std::int32_t iId;
  std::int32_t iTolMin;
  std::int32_t iTolMax;
  // Entries of the world's recipe blocks: types in the order drawn, and the
  // units needed of the type at the same position.
  std::span<std::int32_t> piTipos;
  std::span<std::int32_t> piCantidades;
};

}  // namespace quimeral
