// An experiment over settings: the runs of a design's points, the same
// seeds at every point, one thread a world, rows always in run order; and
// the files made from the rows as they come (aggregate, curves, summary).
#pragma once

#include <cstdint>

#include "common/resultados.h"
#include "lab/opciones.h"

namespace quimeral::lab {

// Runs the experiment the options describe (or prints its design), on -j
// threads, else on iNucleos.
[[nodiscard]] Resultado EjecutarDiseno(const Opciones& oOpciones, std::uint32_t iNucleos);

// --aggregate-rows FILE: the aggregate of the rows of FILE, as the
// experiment that wrote them would give it.
[[nodiscard]] Resultado AgregarFilas(const Opciones& oOpciones);

// --sensitivity-rows FILE: the indices of the rows of FILE, as the
// --sobol or --morris experiment that wrote them would give them.
[[nodiscard]] Resultado SensibilidadDeFilas(const Opciones& oOpciones);

}  // namespace quimeral::lab
