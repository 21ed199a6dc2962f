// The lab's files: each organism's fate (CSV), statistics per survivors line
// (CSV) and the summary of a run (JSON). The column and key names are fixed:
// scripts read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archivos/archivo.h"
#include "sim/corrida.h"
#include "sim/destinos.h"
#include "sim/mundo.h"

namespace quimeral::lab {

// organism,species,alive,materials,stability,tol_min,tol_max,change,last_line:
// a row per organism; empty fields where there is no value.
void EscribirDestinos(Archivo& oArchivo, const Mundo& oMundo, const Destinos& oDestinos);

// line,alive,deaths,min_stability,mean_stability,max_stability.
inline constexpr char kCabeceraEstadisticas[] =
    "line,alive,deaths,min_stability,mean_stability,max_stability\n";
std::string FilaEstadisticas(const Linea& oLinea, const Destinos& oDestinos);

// What a world's fates say of its whole run: the figures a summary and a
// sweep's row share.
struct Figuras {
  std::uint32_t iSemilla = 0;
  std::uint64_t iArmados = 0;
  std::uint64_t iInmortales = 0;
  std::optional<std::uint64_t> oFinal;    // ends_after
  std::optional<std::uint64_t> oEstable;  // steady_from
  std::optional<std::uint64_t> oVidaMasLarga;
};
Figuras FigurasDe(const Mundo& oMundo, const Destinos& oDestinos);

struct Resumen {
  Figuras oFiguras;
  Configuracion oConfig;
  std::uint32_t iOrganismos = 0;
  Final eFinal = Final::kExtinta;
  std::optional<std::uint64_t> oCiclos;  // the last line printed, if any
  double fSegundos = 0;
};

Resumen ResumirMundo(const Mundo& oMundo, const Destinos& oDestinos);
// One JSON object on one line, and a line end.
std::string ResumenJson(const Resumen& r);

}  // namespace quimeral::lab
