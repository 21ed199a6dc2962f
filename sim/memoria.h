// What a world will take from memory, estimated before anything is
// allocated, and how much physical memory the machine, or the container the
// program runs in, lets it have.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/configuracion.h"

namespace quimeral {

struct Mundo;

// Bytes the world will hold at most once set up and its fates worked out:
// the blocks of CadaBloque (sim/bloques.h), the environments' grid and the fates'
// table. Saturates instead of wrapping. Scratch that setup and the fates
// take for a while, bounded apart from the counts or smaller than the
// blocks freed before it (the lists by type), is left out.
std::uint64_t MemoriaDelMundo(const Mundo& m);

// MemoriaDelMundo of a world with the settings c, before one is built.
std::uint64_t MemoriaDeLosAjustes(const Configuracion& c);

// What a thread that builds worlds takes besides them: its stack and the
// allocator's arena it is given, both counted against an address-space limit.
inline constexpr std::uint64_t kMemoriaPorHilo = std::uint64_t{72} << 20;

// Why iMundos worlds of iBytes each cannot be had now, naming the settings
// to reduce; none when they fit, or when the system does not tell.
std::optional<std::string> FaltaDeMemoria(std::uint64_t iBytes, std::uint64_t iMundos = 1);
// The same against oDisponible bytes, measured before (none: fits).
std::optional<std::string> FaltaDeMemoriaEn(std::uint64_t iBytes,
                                            std::optional<std::uint64_t> oDisponible,
                                            std::uint64_t iMundos = 1);

// The same for one world and the reserve of the thread that builds it,
// beside it (kMemoriaPorHilo).
std::optional<std::string> FaltaDeMemoriaConHilo(std::uint64_t iBytes,
                                                 std::optional<std::uint64_t> oDisponible);

// Memory that a world may take, in bytes, when the system tells: physical
// memory free, the room left under the limits of this process's control
// groups, and the room left in its address space (ulimit -v).
std::optional<std::uint64_t> MemoriaDisponible();

// A control group folder's memory limit and use, as the texts of its files
// (cgroup v2's memory.max and memory.current, v1's memory.limit_in_bytes and
// memory.usage_in_bytes), each empty when it could not be read.
struct Grupo {
  std::string sLimite;
  std::string sUso;
};

// The same from the text of /proc/meminfo and of the groups that bind the
// process: the smaller of MemAvailable (MemTotal on systems that lack it)
// and what each group's limit leaves beyond its use, where "max" means no
// limit.
std::optional<std::uint64_t> MemoriaDisponibleDe(std::string_view sMeminfo,
                                                 std::span<const Grupo> oGrupos);

// The folders whose memory limits bind this process, from the text of
// /proc/self/cgroup: for cgroup v2 (the "0::PATH" line) PATH and each folder
// above it under /sys/fs/cgroup; for v1 (the line whose controllers include
// "memory") the same under /sys/fs/cgroup/memory.
std::vector<std::string> CarpetasDeLosGrupos(std::string_view sProcCgroup);

}  // namespace quimeral
