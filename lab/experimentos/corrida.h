// The one place where an experiment builds a world: the world of settings
// oConfig under seed iSemilla, on the calling thread, gives its figures
// and, when asked, its deaths by line for the curves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lab/corridas/informes.h"
#include "lab/experimentos/curvas.h"
#include "lab/experimentos/filas.h"
#include "lab/experimentos/presupuesto.h"
#include "settings/configuracion.h"

namespace quimeral::lab {

struct Corrida {
  Estado eEstado = Estado::kTerminado;  // as setup and the fates ended
  std::vector<std::string> sMotivos;    // why it did not end well
  Figuras oFiguras;
  Muertes oMuertes;  // only when asked for
};

// A world that does not fit in the memory of oMemoria beside its thread is
// a row that says so.
Corrida CorridaDe(const Configuracion& oConfig, std::uint32_t iSemilla, bool bMuertes,
                  const Presupuesto& oMemoria);

}  // namespace quimeral::lab
