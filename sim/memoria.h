// What a world will take from memory, estimated before anything is
// allocated, and how much physical memory the machine has.
#pragma once

#include <cstdint>
#include <optional>

namespace quimeral {

struct Mundo;

// Bytes of the world's arrays; saturates instead of wrapping.
std::uint64_t MemoriaDelMundo(const Mundo& m);

// Physical memory that a world may take, in bytes, when the system tells.
std::optional<std::uint64_t> MemoriaDisponible();

}  // namespace quimeral
