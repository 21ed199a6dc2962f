// The memory that what is read from an input may hold, counted as it
// grows. An input of unknown size (a pipe, a FIFO) cannot be measured
// before it is read, so the arrays it fills are held to the memory free
// when the reading began, and one that would pass it is refused at the
// growth that would, before that memory is asked for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/traduccion.h"

namespace quimeral::lab {

// "13 MB": iBytes rounded up to whole mebibytes, as the memory refusals say it.
inline std::string Megas(std::uint64_t iBytes) {
  return std::to_string((iBytes >> 20) + 1) + " MB";
}

class Cupo {
 public:
  // oDisponible: the bytes that may be held; none when the system does not
  // tell (then nothing is refused).
  explicit Cupo(std::optional<std::uint64_t> oDisponible = std::nullopt)
      : oDisponible_(oDisponible) {}

  // Room in v for one element more. A full array doubles here, and while it
  // moves the old array and the new one are both held: false, v as it was,
  // when the two together would pass the budget (Pedido() says how much).
  template <typename T>
  [[nodiscard]] bool Sitio(std::vector<T>& v) {
    if (v.size() < v.capacity()) return true;
    const std::uint64_t iNueva = std::max<std::uint64_t>(v.capacity() * 2, kMinimo);
    const std::uint64_t iBytes = (v.capacity() + iNueva) * sizeof(T);
    if (oDisponible_ && iBytes > *oDisponible_) {
      iPedido_ = iBytes;
      return false;
    }
    v.reserve(iNueva);
    return true;
  }

  bool Agotado() const { return iPedido_ != 0; }
  // "already need 13 MB of memory and the machine has 12 MB free", once
  // Sitio has refused: what the caller's plural subject does.
  std::string Falta() const {
    return Tr("already need {0} of memory and the machine has {1} free", Megas(iPedido_),
              Megas(oDisponible_.value_or(0)));
  }

 private:
  static constexpr std::uint64_t kMinimo = 1024;  // elements of an array's first block

  std::optional<std::uint64_t> oDisponible_;
  std::uint64_t iPedido_ = 0;
};

}  // namespace quimeral::lab
