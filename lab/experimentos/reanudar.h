// What a stopped experiment left in its files, for --resume: how many rows
// are complete, and from which point on the aggregate and the curves must
// be written again. A partial last line is cut off; the files are then
// written on at their ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quimeral::lab {

// A text file read once through: its complete lines, where the last of
// them ends, its first and last complete lines (no line end), and where
// the lines that share the last one's first field start. Past iFin, up to
// iTamano, lies a line with no end: a run killed with every process of its
// own (a cgroup's kill) may leave one cut short.
struct Escaneo {
  std::uint64_t iLineas = 0;
  std::uint64_t iFin = 0;
  std::uint64_t iTamano = 0;
  std::string sPrimera, sUltima;
  std::uint64_t iInicioDelUltimoGrupo = 0;
};
// None when the file cannot be read.
std::optional<Escaneo> Escanear(const std::filesystem::path& oRuta);

// Whether something is at oRuta; false too when that cannot be told.
bool Existe(const std::filesystem::path& oRuta);

// Cuts the file at iTamano bytes; false, with sMotivo, when it cannot.
bool Recortar(const std::filesystem::path& oRuta, std::uint64_t iTamano, std::string& sMotivo);

}  // namespace quimeral::lab
