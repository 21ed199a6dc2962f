// --until-ci W, --until-ci-share V: every point's pilot (its first
// kPiloto seeds, in point order), then each point's second stage: the
// runs its pilot called for, at most K - kPiloto (again in point order),
// so the rows are the same on any number of threads; the aggregate and
// the curves, of the second stage, come in point order at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lab/experimentos/dibujo.h"
#include "lab/experimentos/objetivo.h"
#include "lab/experimentos/opciones_de_experimento.h"
#include "lab/experimentos/plan.h"

namespace quimeral::lab {

// What CorrerHastaIc holds for iPuntos points to the end (each point's
// counts and the seeds it gets), besides their curves.
std::uint64_t MemoriaHastaIc(std::uint64_t iPuntos);

[[nodiscard]] Resultado CorrerHastaIc(const Plan& p, const Objetivo& oObjetivo, std::size_t iHilos,
                                      Progreso eProgreso, Salidas& s, Totales& t, Dibujo* pDibujo);

}  // namespace quimeral::lab
