// The lab's results held in memory, for a caller in this process (the
// Python module): the same rows, summary and pictures the program's files
// hold, made by the same functions, with no file and no console.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <functional>
#include <span>

#include "common/resultados.h"
#include "lab/corridas/informes.h"
#include "settings/configuracion.h"

namespace quimeral::lab {

// One world and what a quiet run of it would write.
struct PedidoDeCorrida {
  std::uint32_t iSemilla = 0;
  std::optional<std::uint64_t> oMaxCiclos;  // -n
  bool bHastaEstable = false;               // --until-steady
  bool bTexto = false;                      // the program's output too
  bool bDibujos = false;                    // the map and the plot too
  std::string sNombre;                      // the settings' name, in the pictures' titles
  std::uint32_t iHilos = 1;
};

struct CorridaEnMemoria {
  std::string sTexto;         // the console output a run of these lines prints
  std::string sResumen;       // --summary
  std::string sDestinos;      // --fates
  std::string sEstadisticas;  // --stats
  std::string sMapa, sGrafico;
  // The survivors lines: piLineas[i] lists organism piOrganismos[i].
  std::vector<std::uint64_t> piLineas;
  std::vector<std::uint32_t> piOrganismos;
};

// Builds the world and runs it as `quimeral -q --seed S` with --summary,
// --fates, --stats (and --map, --plot) would. A stop asked for
// (SenalDeParada) ends it between two lines with kSalidaFallida.
[[nodiscard]] Resultado CorrerEnMemoria(const Configuracion& oConfig, const PedidoDeCorrida& p,
                                        CorridaEnMemoria& c);

// A sweep over the seeds piSemillas, in their order, through the program's
// sweep: on up to iHilos threads, cut to as many worlds as fit in memory
// together; each world's figures go to fTomar in order, and false from it
// stops the sweep (kSalidaFallida). Settings that break a rule are
// kRechazado, a world that does not fit kSinMemoria, as for the program's
// sweep. sAvisos gets what the program would warn of: seeds that repeat
// worlds, fewer threads than asked for.
[[nodiscard]] Resultado BarrerEnMemoria(const Configuracion& oConfig,
                                        std::span<const std::uint32_t> piSemillas,
                                        std::size_t iHilos,
                                        const std::function<bool(const Figuras&)>& fTomar,
                                        std::vector<std::string>& sAvisos);

}  // namespace quimeral::lab
