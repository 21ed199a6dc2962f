// What one world's run is asked for: its settings, how much of the run to
// print, and the files it writes. The command line reads into this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quimeral::lab {

struct OpcionesDeCorrida {
  std::string sArchivo = "Quimeral.ini";
  std::optional<std::uint32_t> oSemilla;
  // --set KEY=VALUE, in the order given; the key is one of the 22.
  std::vector<std::pair<std::string, std::int32_t>> oAjustes;
  std::optional<std::uint64_t> oMaxCiclos;
  bool bHastaEstable = false;
  std::uint64_t iDesdeCiclo = 0;
  bool bSilencio = false;
  // Files to write; empty for none, "-" for standard output.
  std::string sResumen;
  std::string sDestinos;
  std::string sEstadisticas;
  std::string sMapa;
  std::string sGrafico;
};

// Each file option given, with its value ("-" included), in the order of
// --help.
std::vector<std::pair<const char*, const std::string*>> ArchivosPedidos(const OpcionesDeCorrida& o);

}  // namespace quimeral::lab
