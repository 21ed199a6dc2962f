#include "lab/experimentos/corrida.h"

#include "common/resultados.h"
#include "sim/destinos.h"
#include "sim/mundo.h"
#include "sim/salida.h"

namespace quimeral::lab {

Corrida CorrerMundo(const Configuracion& oConfig, std::uint32_t iSemilla, bool bMuertes) {
  Corrida c;
  c.oFiguras.iSemilla = iSemilla;
  Salida oSalida{Salida::Descarte{}};
  Mundo oMundo(oSalida);
  oMundo.oConfig = oConfig;
  oMundo.oSemilla = iSemilla;
  oMundo.iMaxHilos = 1;  // the experiment's threads are busy with worlds of their own
  switch (oMundo.Construir()) {
    case kHecho: break;
    case kConfiguracionRechazada:
      c.eEstado = EstadoDeCorrida::kRechazada;
      c.sMotivo = oMundo.Motivo();
      return c;
    default:
      c.eEstado = EstadoDeCorrida::kSinMemoria;
      c.sMotivo = oMundo.Motivo();
      return c;
  }
  Destinos oDestinos;
  if (!oDestinos.Construir(oMundo, 1)) {
    c.eEstado = EstadoDeCorrida::kSinMemoria;
    c.sMotivo = "no hay memoria para los destinos de los organismos (iTotalOrg)";
    return c;
  }
  c.oFiguras = FigurasDe(oMundo, oDestinos);
  if (bMuertes) c.oMuertes = MuertesDe(oDestinos);
  return c;
}

}  // namespace quimeral::lab
