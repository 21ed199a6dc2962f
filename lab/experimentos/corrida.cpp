#include "lab/experimentos/corrida.h"

#include <utility>

#include "common/resultados.h"
#include "lab/experimento.h"
#include "random/reloj.h"
#include "salida/salida.h"
#include "sim/arranque.h"
#include "sim/destinos.h"
#include "sim/mundo.h"

namespace quimeral::lab {

Corrida CorrerMundo(const Configuracion& oConfig, std::uint32_t iSemilla, bool bMuertes) {
  Corrida c;
  c.oFiguras.iSemilla = iSemilla;
  Salida oSalida{Salida::Descarte{}};
  Mundo oMundo;
  oMundo.oConfig = oConfig;
  // The experiment's threads are busy with worlds of their own.
  Arranque oArranque(oMundo, oSalida, 1);
  Resultado r = oArranque.Construir(Semilla(iSemilla));
  Destinos oDestinos;
  if (r.Bien() && !oDestinos.Construir(oMundo, 1)) r = SinMemoriaParaDestinos();
  if (!r.Bien()) {
    c.eEstado = r.eEstado == Estado::kRechazado ? EstadoDeCorrida::kRechazada
                                                : EstadoDeCorrida::kSinMemoria;
    c.sMotivos = std::move(r.sMotivos);
    return c;
  }
  c.oFiguras = FigurasDe(oMundo, oDestinos);
  if (bMuertes) c.oMuertes = MuertesDe(oDestinos);
  return c;
}

}  // namespace quimeral::lab
