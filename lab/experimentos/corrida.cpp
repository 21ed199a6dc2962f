#include "lab/experimentos/corrida.h"

#include <utility>

#include "common/resultados.h"
#include "lab/corridas/correr.h"
#include "settings/validacion.h"
#include "sim/destinos.h"
#include "sim/memoria.h"
#include "sim/mundo.h"

namespace quimeral::lab {

Corrida CorridaDe(const Configuracion& oConfig, std::uint32_t iSemilla, bool bMuertes,
                  const Presupuesto& oMemoria) {
  Corrida c;
  c.oFiguras.iSemilla = iSemilla;
  const auto Medir = [&c, bMuertes](const Mundo& m, const Destinos& d) {
    c.oFiguras = FigurasDe(m, d);
    if (bMuertes) c.oMuertes = MuertesDe(d);
  };
  Resultado r;
  // Broken rules first: the size of a world that is refused means nothing.
  if (!ValidarConfiguracion(oConfig).empty()) {
    r = MedirMundo(oConfig, iSemilla, true, Medir);
  } else {
    // Each point's worlds check their own room: points differ in size.
    if (std::optional<std::string> s = oMemoria.Falta(MemoriaDeLosAjustes(oConfig))) {
      r = Resultado::Fallo(Estado::kSinMemoria, std::move(*s));
    } else {
      r = MedirMundo(oConfig, iSemilla, true, Medir);
    }
  }
  c.eEstado = r.eEstado;
  c.sMotivos = std::move(r.sMotivos);
  return c;
}

}  // namespace quimeral::lab
