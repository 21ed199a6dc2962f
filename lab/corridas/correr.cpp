#include "lab/corridas/correr.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <unistd.h>

#include "archivos/archivo.h"
#include "common/parada.h"
#include "common/traduccion.h"
#include "lab/corridas/dibujos.h"
#include "lab/corridas/informes.h"
#include "random/reloj.h"
#include "salida/escritura.h"
#include "salida/salida.h"
#include "settings/validacion.h"
#include "sim/arranque.h"
#include "sim/corrida.h"
#include "sim/destinos.h"
#include "sim/memoria.h"
#include "sim/mundo.h"

namespace quimeral::lab {

namespace {

// The --set options, in their order, over what the file set.
void AplicarAjustes(const OpcionesDeCorrida& oOpciones, Configuracion& oConfig) {
  for (const auto& [sClave, iValor] : oOpciones.oAjustes) {
    oConfig.Poner(IndiceClave(sClave), iValor);
  }
}

// A reader that went away is no error a person needs to be told about, nor
// a write cut short by a stop that was asked for.
Resultado FalloDeSalida(const Salida& oSalida) {
  if (oSalida.Error() == EPIPE || SenalDeParada() != 0) return {Estado::kSalidaFallida, {}};
  return FalloDeLaSalidaEstandar(oSalida.Error());
}

Resultado FalloDeArchivo(const Archivo& oArchivo) {
  if (SenalDeParada() != 0) return {Estado::kSalidaFallida, {}};
  return oArchivo.Fallo();
}

// The files a run writes, each open from the start.
struct Archivos {
  Archivo oResumen, oDestinos, oEstadisticas, oMapa, oGrafico;

  // The first that cannot be created, or none.
  const Archivo* Abrir(const OpcionesDeCorrida& o) {
    for (auto [sRuta, pArchivo] :
         {std::pair{&o.sResumen, &oResumen}, std::pair{&o.sDestinos, &oDestinos},
          std::pair{&o.sEstadisticas, &oEstadisticas}, std::pair{&o.sMapa, &oMapa},
          std::pair{&o.sGrafico, &oGrafico}}) {
      if (!sRuta->empty() && !pArchivo->Abrir(*sRuta).Bien()) return pArchivo;
    }
    return nullptr;
  }
  const Archivo* Fallido() const {
    for (const Archivo* p : {&oResumen, &oDestinos, &oEstadisticas, &oMapa, &oGrafico}) {
      if (!p->Bien()) return p;
    }
    return nullptr;
  }
};

// Status e with a line "WHAT: WHY" for each reason.
Resultado Lineas(Estado e, const std::string& sQue, const std::vector<std::string>& sMotivos) {
  Resultado r{e, {}};
  for (const std::string& s : sMotivos) {
    r.sMotivos.push_back(sQue + ": ");
    r.sMotivos.back() += s;
  }
  return r;
}

Tramo TramoDe(const OpcionesDeCorrida& o) {
  Tramo t = TramoSilencioso(o.oMaxCiclos, o.bHastaEstable);
  t.iDesde = o.iDesdeCiclo;
  if (!o.bSilencio) t.bHastaEstable = o.bHastaEstable;
  return t;
}

// --check and --print-settings build no world: what else was asked for is
// said to be ignored, so that nobody looks for a file that never comes.
void AvisarIgnorados(const OpcionesDeCorrida& o, const char* sOrden) {
  std::string s;
  const auto Anotar = [&s](const std::string& sOpcion) { s += (s.empty() ? "" : ", ") + sOpcion; };
  for (const auto& [sOpcion, pRuta] : ArchivosPedidos(o)) {
    Anotar(std::string(sOpcion) + " " + *pRuta);
  }
  if (o.oMaxCiclos) Anotar("-n " + std::to_string(*o.oMaxCiclos));
  if (o.iDesdeCiclo > 0) Anotar("--from-cycle " + std::to_string(o.iDesdeCiclo));
  if (o.bHastaEstable) Anotar("--until-steady");
  if (s.empty()) return;
  std::fprintf(
      stderr, "quimeral: %s\n",
      Tr("warning: {0}", Tr("{0} builds no world: {1} is not taken into account", sOrden, s))
          .c_str());
}

}  // namespace

Tramo TramoSilencioso(std::optional<std::uint64_t> oMaxCiclos, bool bHastaEstable) {
  Tramo t;
  t.oHasta = oMaxCiclos;
  // A quiet run with no cap would print nothing for ever: it stops when
  // nothing changes any more.
  t.bHastaEstable = bHastaEstable || !oMaxCiclos;
  return t;
}

Resultado RevisarAjustes(const Configuracion& oConfig) {
  if (std::vector<std::string> s = ValidarConfiguracion(oConfig); !s.empty()) {
    return {Estado::kRechazado, std::move(s)};
  }
  // Sound is also that it fits: the check a run makes before it allocates.
  if (const auto s = FaltaDeMemoria(MemoriaDeLosAjustes(oConfig))) {
    return Resultado::Fallo(Estado::kSinMemoria, *s);
  }
  return {};
}

std::string TextoDeAjustes(const Configuracion& oConfig) {
  std::string s;
  for (const Clave& c : kClaves) {
    s += std::string(c.sNombre) + " = " + std::to_string(oConfig.*c.pCampo) + ";\n";
  }
  return s;
}

std::vector<std::pair<const char*, const std::string*>> ArchivosPedidos(
    const OpcionesDeCorrida& o) {
  std::vector<std::pair<const char*, const std::string*>> oPedidos;
  for (const auto& [sOpcion, pRuta] :
       {std::pair{"--summary", &o.sResumen}, std::pair{"--fates", &o.sDestinos},
        std::pair{"--stats", &o.sEstadisticas}, std::pair{"--map", &o.sMapa},
        std::pair{"--plot", &o.sGrafico}}) {
    if (!pRuta->empty()) oPedidos.emplace_back(sOpcion, pRuta);
  }
  return oPedidos;
}

Resultado Fallo(Estado e, const std::string& sQue, const std::string& sMotivo) {
  return Resultado::Fallo(e, sQue + ": " + sMotivo);
}

Resultado Imprimir(std::string_view sTexto) {
  std::size_t iEscritos = 0;
  const int iError = EscribirTodo(STDOUT_FILENO, sTexto, iEscritos);
  if (iError == 0) return {};
  if (iError == EPIPE) return {Estado::kSalidaFallida, {}};
  return FalloDeLaSalidaEstandar(iError);
}

Resultado SinHilos() {
  return Fallo(Estado::kSinMemoria, Tr("not enough memory"), Tr("no thread could be started"));
}

Resultado MedirMundo(const Configuracion& oConfig, std::uint32_t iSemilla, bool bMemoriaRevisada,
                     const std::function<void(const Mundo&, const Destinos&)>& fMedir) {
  Salida oSalida{Salida::Descarte{}};
  Mundo oMundo;
  oMundo.oConfig = oConfig;
  Arranque oArranque(oMundo, oSalida, 1);
  if (bMemoriaRevisada) oArranque.MemoriaYaRevisada();
  if (Resultado r = oArranque.Construir(Semilla(iSemilla)); !r.Bien()) return r;
  Destinos oDestinos;
  if (Resultado r = oDestinos.Construir(oMundo, 1); !r.Bien()) return r;
  fMedir(oMundo, oDestinos);
  return {};
}

Resultado Explicar(const OpcionesDeCorrida& oOpciones, const Resultado& r, const Salida* pSalida) {
  switch (r.eEstado) {
    case Estado::kRechazado: return Rechazar(oOpciones, r.sMotivos);
    case Estado::kSalidaFallida:
      if (pSalida != nullptr) return FalloDeSalida(*pSalida);
      break;
    case Estado::kTerminado: return r;
    case Estado::kArchivoIlegible:
    case Estado::kSinMemoria: break;
  }
  const std::string sQue = r.eEstado == Estado::kArchivoIlegible ? oOpciones.sArchivo
                           : r.eEstado == Estado::kSalidaFallida ? Tr("output error")
                                                                 : Tr("not enough memory");
  return Lineas(r.eEstado, sQue, r.sMotivos);
}

Resultado Rechazar(const OpcionesDeCorrida& oOpciones, const std::vector<std::string>& sMotivos) {
  return Lineas(Estado::kRechazado, Tr("settings refused ({0})", oOpciones.sArchivo), sMotivos);
}

Resultado LeerAjustes(const OpcionesDeCorrida& oOpciones, Configuracion& oConfig) {
  std::string sMotivo;
  const Lectura e = LeerArchivoConAvisos(oOpciones.sArchivo, oConfig, sMotivo);
  if (e == Lectura::kDemasiadoGrande) return Rechazar(oOpciones, {sMotivo});
  if (e != Lectura::kLeido) return Fallo(Estado::kArchivoIlegible, oOpciones.sArchivo, sMotivo);
  AplicarAjustes(oOpciones, oConfig);
  return {};
}

Resultado Revisar(const OpcionesDeCorrida& oOpciones) {
  AvisarIgnorados(oOpciones, "--check");
  Configuracion oConfig;
  if (Resultado r = LeerAjustes(oOpciones, oConfig); !r.Bien()) return r;
  const Resultado r = RevisarAjustes(oConfig);
  if (r.eEstado == Estado::kRechazado) return Rechazar(oOpciones, r.sMotivos);
  if (!r.Bien()) return Fallo(r.eEstado, Tr("not enough memory"), r.sMotivos.front());
  return Imprimir(Tr("{0}: settings are valid", oOpciones.sArchivo) + "\n");
}

Resultado MostrarAjustes(const OpcionesDeCorrida& oOpciones) {
  AvisarIgnorados(oOpciones, "--print-settings");
  Configuracion oConfig;
  if (Resultado r = LeerAjustes(oOpciones, oConfig); !r.Bien()) return r;
  // A value the reader had to clamp, or settings a run would refuse, are
  // not written out as if they were sound.
  const std::vector<std::string> sMotivos = ValidarConfiguracion(oConfig);
  if (!sMotivos.empty()) return Rechazar(oOpciones, sMotivos);
  return Imprimir(TextoDeAjustes(oConfig));
}

namespace {

// One world and everything a run of it writes, step by step; each step
// gives what stops the run there, or Bien() to go on.
class CorridaDeUnMundo {
 public:
  // oSemilla was made, and read the clock, where the run started; the run's
  // time is counted from here.
  CorridaDeUnMundo(const OpcionesDeCorrida& oOpciones, const Semilla& oSemilla,
                   std::uint32_t iHilos)
      : o_(oOpciones),
        oSemilla_(oSemilla),
        iHilos_(iHilos),
        pSalida_(o_.bSilencio ? std::make_unique<Salida>(Salida::Descarte{})
                              : std::make_unique<Salida>(stdout)),
        oArranque_(oMundo_, *pSalida_, iHilos),
        tInicio_(std::chrono::steady_clock::now()) {
    pSalida_->Repartir({iHilos});  // the long texts, on the run's threads
  }

  // Only once the world is built: a run refused before (its settings, its
  // memory) leaves every file as it was.
  Resultado AbrirArchivos() {
    if (const Archivo* p = oArchivos_.Abrir(o_)) return FalloDeArchivo(*p);
    DiferirParadas();  // from here a stop leaves whole rows
    return {};
  }

  // Banner, settings file and --set, setup, fates.
  Resultado Construir() {
    Salida& oSalida = *pSalida_;
    const Resultado r = oArranque_.Inicializar(o_.sArchivo, oSemilla_,
                                               [this](Configuracion& c) { AplicarAjustes(o_, c); });
    bLeido_ = oArranque_.Leido();
    if (!r.Bien()) return Explicar(o_, r, &oSalida);
    if (Resultado x = oDestinos_.Construir(oMundo_, iHilos_); !x.Bien()) return Explicar(o_, x);
    return {};
  }

  // The fates are known before the first line: their file is written whole.
  Resultado EscribirLosDestinos() {
    Archivo& oArchivo = oArchivos_.oDestinos;
    if (!oArchivo.Abierto()) return {};
    EscribirDestinos(oArchivo, oMundo_, oDestinos_);
    if (!oArchivo.Cerrar().Bien()) return FalloDeArchivo(oArchivo);
    return {};
  }

  // Before the run: a run without end still leaves its pictures.
  Resultado Dibujar() {
    if (DibujarCorrida(oArchivos_.oMapa, oArchivos_.oGrafico, oMundo_, oDestinos_, o_, iHilos_)
            .Bien()) {
      return {};
    }
    return FalloDeArchivo(*oArchivos_.Fallido());
  }

  Resultado Correr() {
    const Tramo oTramo = TramoDe(o_);
    Archivo& oEstadisticas = oArchivos_.oEstadisticas;
    if (o_.bSilencio && !oEstadisticas.Abierto()) {
      oRecorrido_ = Prever(oDestinos_, oTramo);  // nothing to print: nothing to run
      AvisarSinLineas();
      return {};
    }
    Observador oObservador;
    if (oEstadisticas.Abierto()) {
      oEstadisticas.Escribir(kCabeceraEstadisticas);
      oObservador = [&](const Linea& l) {
        if (SenalDeParada() != 0) return false;
        oEstadisticas.Escribir(FilaEstadisticas(l, oDestinos_));
        // Rows keep pace with the lines a person sees.
        return o_.bSilencio ? oEstadisticas.Bien() : oEstadisticas.Vaciar().Bien();
      };
    }
    oRecorrido_ = Ejecutar(oDestinos_, *pSalida_, oTramo, oObservador);
    AvisarSinLineas();
    if (!oEstadisticas.Cerrar().Bien()) return FalloDeArchivo(oEstadisticas);
    if (oRecorrido_.eFinal == Final::kSalidaFallida) return FalloDeSalida(*pSalida_);
    return {};
  }

  Resultado Resumir() {
    Archivo& oArchivo = oArchivos_.oResumen;
    if (!oArchivo.Abierto()) return {};
    Resumen r = ResumirMundo(oMundo_, oDestinos_);
    r.eFinal = oRecorrido_.eFinal;
    r.oCiclos = oRecorrido_.oUltimaLinea;
    r.fSegundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - tInicio_).count();
    oArchivo.Escribir(ResumenJson(r));
    if (!oArchivo.Cerrar().Bien()) return FalloDeArchivo(oArchivo);
    return {};
  }

  // --from-cycle past the end of a run that ends: no line to print.
  void AvisarSinLineas() const {
    if (oRecorrido_.oUltimaLinea || oRecorrido_.eFinal == Final::kSalidaFallida) return;
    const std::string s =
        Tr("--from-cycle {0}: the run ends before, at line {1}, which lists "
           "nobody; no line is printed",
           o_.iDesdeCiclo, oDestinos_.LineaFinal().value_or(0));
    std::fprintf(stderr, "quimeral: %s\n", Tr("warning: {0}", s).c_str());
  }

  // A settings file that could not be read was said so as the run began
  // (the run went on with the defaults); its status is the run's.
  Resultado Cierre() const { return {bLeido_ ? Estado::kTerminado : Estado::kArchivoIlegible, {}}; }

 private:
  const OpcionesDeCorrida& o_;
  const Semilla& oSemilla_;
  std::uint32_t iHilos_;
  Archivos oArchivos_;
  std::unique_ptr<Salida> pSalida_;
  Mundo oMundo_;
  Arranque oArranque_;
  std::chrono::steady_clock::time_point tInicio_;
  bool bLeido_ = true;
  Destinos oDestinos_;
  Recorrido oRecorrido_{Final::kExtinta, std::nullopt};
};

}  // namespace

Resultado CorrerUnMundo(const OpcionesDeCorrida& oOpciones, std::uint32_t iHilos) {
  const Semilla oSemilla(RelojDelSistema(), oOpciones.oSemilla);
  CorridaDeUnMundo e(oOpciones, oSemilla, iHilos);
  for (auto pPaso : {&CorridaDeUnMundo::Construir, &CorridaDeUnMundo::AbrirArchivos,
                     &CorridaDeUnMundo::EscribirLosDestinos, &CorridaDeUnMundo::Dibujar,
                     &CorridaDeUnMundo::Correr, &CorridaDeUnMundo::Resumir}) {
    if (Resultado r = (e.*pPaso)(); !r.Bien()) return r;
    if (SenalDeParada() != 0) return {Estado::kSalidaFallida, {}};  // told by the caller
  }
  return e.Cierre();
}

}  // namespace quimeral::lab
