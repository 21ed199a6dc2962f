// Each living organism's fixed change per cycle, worked out once after setup.
// Nothing a cycle reads changes after setup but stabilities and alive flags,
// so the change of every organism is worked out once, before the first cycle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/destino.h"

namespace quimeral {

struct Mundo;

// The fixed change per cycle of each organism oDestinos[k].iOrganismo (all
// alive after setup) into oDestinos[k].iCambio: the sum over its materials
// of its type's sign at the environment sum there. Uses up to iHilos threads (>= 1); the result
// does not depend on iHilos. A thread that cannot be started leaves its work to the others.
void CalcularCambios(const Mundo& oMundo, std::span<Destino> oDestinos, std::size_t iHilos);

// The ways the changes can be worked out, all giving the very same changes.
enum class Camino {
  kSegunTamano,  // batches when the work is large enough to pay for them
  kUnoAUno,      // every material on its own
  kLotes,        // batches whatever the size
};
// CalcularCambios the chosen way; a way that is not by size starts iHilos
// threads whatever the size of the work.
void CalcularCambios(const Mundo& oMundo, std::span<Destino> oDestinos, std::size_t iHilos,
                     Camino eCamino);

}  // namespace quimeral
