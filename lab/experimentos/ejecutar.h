// An experiment over settings: the runs of a design's points, the same
// seeds at every point, one thread a world, rows always in run order; and
// the files made from the rows as they come (aggregate, curves, summary).
#pragma once

#include <cstdint>

#include "common/resultados.h"
#include "lab/experimentos/diseno.h"
#include "lab/experimentos/hacer_diseno.h"
#include "lab/experimentos/opciones_de_experimento.h"
#include "lab/experimentos/plan.h"
#include "settings/configuracion.h"

namespace quimeral::lab {

// Runs the experiment the options describe (or prints its design), on -j
// threads, else on iNucleos.
[[nodiscard]] Resultado EjecutarDiseno(const PedidoDeExperimento& oOpciones,
                                       std::uint32_t iNucleos);

// The same experiment over the settings oBase and the design oDiseno, for
// a caller in this process: what the files would hold goes to s, whose
// files the caller opened (Archivo::Guardar; a closed one is not asked
// for), and its rows to s.fFila. The option's file names are only names
// there; nothing is resumed. With --sobol or --morris, oDiseno is
// HacerDiseno's of the same options, and the indices go to s.oSensibilidad
// (their picture to s.oGrafico).
[[nodiscard]] Resultado EjecutarEnMemoria(const PedidoDeExperimento& o, const Configuracion& oBase,
                                          Diseno oDiseno, Salidas& s, std::uint32_t iNucleos);

// --aggregate-rows FILE: the aggregate of the rows of FILE, as the
// experiment that wrote them would give it.
[[nodiscard]] Resultado AgregarFilas(const PedidoDeExperimento& oOpciones);

// --sensitivity-rows FILE: the indices of the rows of FILE, as the
// --sobol or --morris experiment that wrote them would give them.
[[nodiscard]] Resultado SensibilidadDeFilas(const PedidoDeExperimento& oOpciones);

}  // namespace quimeral::lab
