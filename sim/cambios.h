// The fixed change per cycle of the organisms alive after setup. Nothing a
// cycle reads changes after setup but stabilities and alive flags, so each
// organism's change is worked out once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/destino.h"
#include "sim/mundo.h"

namespace quimeral {

// The change per cycle of each organism oDestinos[k].iOrganismo (all alive
// after setup) into oDestinos[k].iCambio: the sum over its materials of its
// type's sign at the environment sum there. Uses up to iHilos threads (at
// least one); the result does not depend on iHilos.
void CalcularCambios(const Mundo& oMundo, std::span<Destino> oDestinos, std::size_t iHilos);

}  // namespace quimeral
