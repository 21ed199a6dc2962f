/*
 * Builds each picture as text in the viz functions, labels it with the settings file, seed, number
 * of worlds and --set options, then writes and closes its file, so that a failed write shows in
 * the result of closing.
 */
#include "lab/corridas/dibujos.h"

#include "viz/grafico.h"
#include "viz/mapa.h"
#include "viz/supervivencia.h"

namespace quimeral::lab {

Resultado DibujarCorrida(Archivo& oMapa, Archivo& oGrafico, const Mundo& oMundo,
                         const Destinos& oDestinos, const OpcionesDeCorrida& oOpciones,
                         std::uint32_t iHilos) {
  const viz::Rotulo oRotulo{oOpciones.sArchivo, oMundo.tReloj, 1, oOpciones.oAjustes};
  // A file that is not open was not asked for, and its picture is not even computed. If the map
  // fails, the plot is left unwritten.
  if (oMapa.Abierto()) {
    oMapa.Escribir(viz::Mapa(oMundo, oDestinos, oRotulo, iHilos));
    if (Resultado r = oMapa.Cerrar(); !r.Bien()) return r;
  }
  if (oGrafico.Abierto()) {
    oGrafico.Escribir(
        viz::Grafico(viz::ContarVivos(oMundo, oDestinos, oOpciones.oMaxCiclos), oRotulo));
    return oGrafico.Cerrar();
  }
  return {};
}

Resultado DibujarBarrido(Archivo& oGrafico, std::span<const std::uint64_t> piFinales,
                         std::uint64_t iPrimera, const OpcionesDeCorrida& oOpciones) {
  const viz::Rotulo oRotulo{oOpciones.sArchivo, static_cast<std::int64_t>(iPrimera),
                            piFinales.size(), oOpciones.oAjustes};
  oGrafico.Escribir(viz::GraficoDeBarrido(viz::Sobrevivir(piFinales), oRotulo));
  return oGrafico.Cerrar();
}

}  // namespace quimeral::lab
