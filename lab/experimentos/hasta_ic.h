// --until-ci W: replicates added to each point in fixed rounds until the
// 95 % interval of its ends_after is at most W wide, or K runs are made.
// A round runs the next kTandaIc seeds of every point still open, in point
// order, so the rows (round by round) are the same on any number of
// threads; the aggregate and the curves come in point order at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lab/experimentos/dibujo.h"
#include "lab/experimentos/opciones_de_experimento.h"
#include "lab/experimentos/plan.h"

namespace quimeral::lab {

inline constexpr std::uint64_t kTandaIc = 10;

// What CorrerHastaIc holds for iPuntos points to the end (each point's
// counts, and which are still open), besides their curves.
std::uint64_t MemoriaHastaIc(std::uint64_t iPuntos);

[[nodiscard]] Resultado CorrerHastaIc(const Plan& p, double fAncho, std::size_t iHilos,
                                      Progreso eProgreso, Salidas& s, Totales& t, Dibujo* pDibujo);

}  // namespace quimeral::lab
