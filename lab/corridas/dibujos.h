// The pictures a run or a sweep asks for (--map, --plot), written to their
// files in one piece each.
#pragma once

#include <cstdint>
#include <span>

#include "archivos/archivo.h"
#include "common/resultados.h"
#include "lab/corridas/opciones_de_corrida.h"
#include "sim/destinos.h"
#include "sim/mundo.h"

namespace quimeral::lab {

// Writes the map and the plot of a built world to those of the two files
// that are open, and closes them; the first failed write stops them.
// The map is counted on up to iHilos threads.
[[nodiscard]] Resultado DibujarCorrida(Archivo& oMapa, Archivo& oGrafico, const Mundo& oMundo,
                                       const Destinos& oDestinos,
                                       const OpcionesDeCorrida& oOpciones, std::uint32_t iHilos);

// Writes the survival plot of a sweep whose worlds, seeds iPrimera on, end
// after piFinales lines (kNunca: never), and closes the file.
[[nodiscard]] Resultado DibujarBarrido(Archivo& oGrafico, std::span<const std::uint64_t> piFinales,
                                       std::uint64_t iPrimera, const OpcionesDeCorrida& oOpciones);

}  // namespace quimeral::lab
