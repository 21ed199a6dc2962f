// The design an experiment's options ask for, made only when it fits: a
// file is read a line at a time (no line may pass kMaxLinea: /dev/zero is
// no design), and a table (a file's, a sample's) whose values would not fit
// in the memory free is refused before it is built, naming its size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "common/resultados.h"
#include "lab/experimentos/cupo.h"
#include "lab/experimentos/diseno.h"
#include "lab/experimentos/opciones_de_experimento.h"

namespace quimeral::lab {

// The design the options describe: --design's file, --sample's points,
// --sobol's or --morris's points (see sensibilidad.h) or --vary's grid; kRechazado with what is
// wrong, kSinMemoria when it cannot fit.
[[nodiscard]] Resultado HacerDiseno(const OpcionesDeExperimento& e, Diseno& d);

// The design file open as p, named sQue in what is said, its table held to
// oCupo as it is read: kRechazado naming the line and what is wrong,
// kSinMemoria naming the line at which it stopped fitting.
[[nodiscard]] Resultado LeerDiseno(std::FILE* p, const std::string& sQue, Cupo oCupo, Diseno& d);

// Status 3 with a line naming sQue and the size, when iBytes held for a
// design's points do not fit in oDisponible.
[[nodiscard]] Resultado CabeElDiseno(const std::string& sQue, std::uint64_t iBytes,
                                     std::optional<std::uint64_t> oDisponible);

}  // namespace quimeral::lab
