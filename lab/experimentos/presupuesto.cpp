/*
 * Weighs a world's bytes against the free memory measured at the start, less one thread's reserve.
 */
#include "lab/experimentos/presupuesto.h"

#include <limits>

#include "sim/memoria.h"

namespace quimeral::lab {

std::optional<std::string> Presupuesto::Falta(std::uint64_t iBytes) const {
  return FaltaDeMemoriaConHilo(iBytes, oDisponible_);
}

std::optional<std::uint64_t> Presupuesto::Mayor() const {
  if (!oDisponible_) return std::numeric_limits<std::uint64_t>::max();
  // Tested first because the unsigned subtraction below would wrap.
  if (*oDisponible_ < kMemoriaPorHilo) return std::nullopt;
  return *oDisponible_ - kMemoriaPorHilo;
}

}  // namespace quimeral::lab
