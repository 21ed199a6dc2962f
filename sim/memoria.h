// What a world will take from memory, estimated before anything is
// allocated, and how much physical memory the machine, or the container the
// program runs in, lets it have.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quimeral {

struct Mundo;

// Bytes the world will hold at most once set up and its fates worked out:
// the blocks of Arranque::CadaBloque, the environments' grid and the fates'
// table. Saturates instead of wrapping. Scratch that setup and the fates
// take for a while, bounded apart from the counts or smaller than the
// blocks freed before it (the lists by type), is left out.
std::uint64_t MemoriaDelMundo(const Mundo& m);

// Physical memory that a world may take, in bytes, when the system tells.
std::optional<std::uint64_t> MemoriaDisponible();

// The same from the texts of /proc/meminfo and of the control group's limit
// (cgroup v2's memory.max, v1's memory.limit_in_bytes), each empty when it
// could not be read: the smaller of MemAvailable (MemTotal on systems that
// lack it) and the limit, where "max" means none.
std::optional<std::uint64_t> MemoriaDisponibleDe(std::string_view sMeminfo,
                                                 std::string_view sLimiteV2,
                                                 std::string_view sLimiteV1);

}  // namespace quimeral
