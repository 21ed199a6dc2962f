// The memory an experiment's worlds share. It is measured once, before the
// first world, and a point's world fits when it fits beside one thread's
// reserve (its stack and its allocator's arena): what it has under -j 1. So
// that this never depends on -j, the experiment runs only as many threads
// as its largest world that fits can have beside it (HilosQueCaben,
// lab/barridos/barrido.h), and the worlds in flight then always fit
// together.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quimeral::lab {

class Presupuesto {
 public:
  // oDisponible: the memory free at the start; none when the system does
  // not tell (then every world fits).
  explicit Presupuesto(std::optional<std::uint64_t> oDisponible) : oDisponible_(oDisponible) {}

  // Why a world of iBytes and its thread do not fit; none when they do.
  std::optional<std::string> Falta(std::uint64_t iBytes) const;
  // The largest world that fits: its bytes, or none when none does.
  std::optional<std::uint64_t> Mayor() const;
  const std::optional<std::uint64_t>& Disponible() const { return oDisponible_; }

 private:
  std::optional<std::uint64_t> oDisponible_;
};

}  // namespace quimeral::lab
