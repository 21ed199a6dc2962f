#include "lab/experimentos/corrida.h"

#include <utility>

#include "common/resultados.h"
#include "lab/corridas/correr.h"
#include "sim/destinos.h"
#include "sim/mundo.h"

namespace quimeral::lab {

Corrida CorridaDe(const Configuracion& oConfig, std::uint32_t iSemilla, bool bMuertes) {
  Corrida c;
  c.oFiguras.iSemilla = iSemilla;
  // Each point's worlds check their own room: points differ in size.
  Resultado r =
      MedirMundo(oConfig, iSemilla, false, [&c, bMuertes](const Mundo& m, const Destinos& d) {
        c.oFiguras = FigurasDe(m, d);
        if (bMuertes) c.oMuertes = MuertesDe(d);
      });
  if (!r.Bien()) {
    c.eEstado = r.eEstado == Estado::kRechazado ? EstadoDeCorrida::kRechazada
                                                : EstadoDeCorrida::kSinMemoria;
    c.sMotivos = std::move(r.sMotivos);
  }
  return c;
}

}  // namespace quimeral::lab
