/*
 * Runs one world, or the same settings over many seeds, and hands the results back through
 * strings, vectors and a callback. CorrerEnMemoria builds the world, then its fates, and draws
 * every table, picture and summary from those two, so the stages cannot change places. The first
 * failure returns at once and leaves c partly filled. BarrerEnMemoria checks settings and memory
 * before it starts a world.
 */
#include "lab/en_memoria.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "archivos/archivo.h"
#include "common/parada.h"
#include "lab/barridos/barrido.h"
#include "lab/corridas/correr.h"
#include "lab/corridas/dibujos.h"
#include "lab/corridas/informes.h"
#include "random/reloj.h"
#include "salida/salida.h"
#include "settings/validacion.h"
#include "sim/arranque.h"
#include "sim/corrida.h"
#include "sim/destinos.h"
#include "sim/memoria.h"

namespace quimeral::lab {

namespace {

// The returned function keeps a reference to s, so s must outlive the Salida that holds it.
Salida::Envio Anexar(std::string& s) {
  return [&s](std::string_view t) {
    s.append(t);
    return 0;
  };
}

}  // namespace

Resultado CorrerEnMemoria(const Configuracion& oConfig, const PedidoDeCorrida& p,
                          CorridaEnMemoria& c) {
  const auto tInicio = std::chrono::steady_clock::now();
  // Without bTexto the output is dropped and c.sTexto stays untouched. Text and survivors are
  // appended with no clearing, so c should come in empty.
  const std::unique_ptr<Salida> pSalida = p.bTexto ? std::make_unique<Salida>(Anexar(c.sTexto))
                                                   : std::make_unique<Salida>(Salida::Descarte{});
  Salida& oSalida = *pSalida;
  oSalida.Repartir({p.iHilos});
  Mundo oMundo;
  Arranque oArranque(oMundo, oSalida, p.iHilos);
  // What Inicializar does around the settings file, with settings given.
  Presentar(oSalida);
  if (Resultado r = oSalida.Vaciar(); !r.Bien()) return r;
  oMundo.oConfig = oConfig;
  if (Resultado r = oArranque.Construir(Semilla(p.iSemilla)); !r.Bien()) return r;
  Destinos oDestinos;
  if (Resultado r = oDestinos.Construir(oMundo, p.iHilos); !r.Bien()) return r;

  Archivo oDestinosCsv;
  oDestinosCsv.Guardar(c.sDestinos, "fates");
  EscribirDestinos(oDestinosCsv, oMundo, oDestinos);
  if (Resultado r = oDestinosCsv.Cerrar(); !r.Bien()) return r;
  if (p.bDibujos) {
    Archivo oMapa;
    Archivo oGrafico;
    oMapa.Guardar(c.sMapa, "map");
    oGrafico.Guardar(c.sGrafico, "plot");
    OpcionesDeCorrida o;
    o.sArchivo = p.sNombre;
    o.oMaxCiclos = p.oMaxCiclos;
    if (Resultado r = DibujarCorrida(oMapa, oGrafico, oMundo, oDestinos, o, p.iHilos); !r.Bien()) {
      return r;
    }
  }

  Archivo oEstadisticas;
  oEstadisticas.Guardar(c.sEstadisticas, "stats");
  oEstadisticas.Escribir(kCabeceraEstadisticas);
  const std::span<const Destino> oTodos = oDestinos.Todos();
  const Observador oObservador = [&](const Linea& l) {
    // Checked before the row is written, so a stop leaves the stats and the survivors' vectors
    // ending at the same line.
    if (SenalDeParada() != 0) return false;
    oEstadisticas.Escribir(FilaEstadisticas(l, oDestinos));
    for (const std::uint32_t i : l.piVivos) {
      c.piLineas.push_back(l.iLinea);
      c.piOrganismos.push_back(oTodos[i].iOrganismo);
    }
    return true;
  };
  const Recorrido oRecorrido =
      Ejecutar(oDestinos, oSalida, TramoSilencioso(p.oMaxCiclos, p.bHastaEstable), oObservador);
  // A run cut short by a stop gets no summary.
  if (SenalDeParada() != 0) return {Estado::kSalidaFallida, {}};
  if (Resultado r = oEstadisticas.Cerrar(); !r.Bien()) return r;

  Resumen r = ResumirMundo(oMundo, oDestinos);
  r.eFinal = oRecorrido.eFinal;
  r.oCiclos = oRecorrido.oUltimaLinea;
  // Counted from the top of the function, so it includes building and drawing.
  r.fSegundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - tInicio).count();
  c.sResumen = ResumenJson(r);
  return {};
}

Resultado BarrerEnMemoria(const Configuracion& oConfig, std::span<const std::uint32_t> piSemillas,
                          std::size_t iHilos, const std::function<bool(const Figuras&)>& fTomar,
                          std::vector<std::string>& sAvisos) {
  if (std::vector<std::string> s = ValidarConfiguracion(oConfig); !s.empty()) {
    return {Estado::kRechazado, std::move(s)};
  }
  if (std::any_of(piSemillas.begin(), piSemillas.end(),
                  [](std::uint32_t i) { return i >= kSemillaAlta; })) {
    sAvisos.push_back(AvisoSemillasAltas());
  }
  // Threads beyond the worlds would only be counted against the memory.
  iHilos = std::clamp<std::size_t>(iHilos, 1, std::max<std::size_t>(piSemillas.size(), 1));
  std::string sAviso;
  // By now 8 threads for 3 seeds have become 3, and an empty list gives 1, so memory is judged for
  // worlds that can really run together.
  if (Resultado r = CaberEnMemoria(oConfig, iHilos, sAviso); !r.Bien()) return r;
  if (!sAviso.empty()) sAvisos.push_back(std::move(sAviso));
  return RecorrerSemillas(
      oConfig, piSemillas.size(), [piSemillas](std::uint64_t i) { return piSemillas[i]; }, iHilos,
      [&fTomar](const FilaDeSemilla& f) -> Resultado {
        // A failed world ends the sweep with its own result; fTomar never sees it.
        if (!f.oResultado.Bien()) return f.oResultado;
        if (!fTomar(f.oFiguras)) return {Estado::kSalidaFallida, {}};
        return {};
      });
}

}  // namespace quimeral::lab
