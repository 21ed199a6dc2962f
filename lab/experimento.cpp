#include "lab/experimento.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <unistd.h>

#include "common/escritura.h"
#include "common/parada.h"
#include "lab/archivo.h"
#include "lab/dibujos.h"
#include "lab/informes.h"
#include "settings/diagnostico.h"
#include "settings/validacion.h"
#include "sim/corrida.h"
#include "sim/destinos.h"
#include "sim/hilos.h"
#include "sim/memoria.h"
#include "sim/mundo.h"
#include "sim/salida.h"

namespace quimeral::lab {

namespace {

// The --set options, in their order, over what the file set.
void AplicarAjustes(const Opciones& oOpciones, Configuracion& oConfig) {
  for (const auto& [sClave, iValor] : oOpciones.oAjustes) {
    const int k = IndiceClave(sClave);
    oConfig.*kClaves[static_cast<std::size_t>(k)].pCampo = iValor;
    oConfig.iFueraDeRango &= ~(std::uint32_t{1} << k);
  }
}

// A reader that went away is no error a person needs to be told about, nor
// a write cut short by a stop that was asked for.
Estado FalloDeSalida(const Salida& oSalida) {
  if (oSalida.Error() == EPIPE || SenalDeParada() != 0) return Estado::kSalidaFallida;
  return Fallar(
      Estado::kSalidaFallida, "error de salida",
      std::string("no se pudo escribir en la salida estandar: ") + std::strerror(oSalida.Error()));
}

Estado FalloDeArchivo(const Archivo& oArchivo) {
  if (oArchivo.Error() == EPIPE || SenalDeParada() != 0) return Estado::kSalidaFallida;
  return Fallar(Estado::kSalidaFallida, "no se pudo escribir " + oArchivo.Ruta(),
                oArchivo.Motivo());
}

// The files a run writes, each open from the start.
struct Archivos {
  Archivo oResumen, oDestinos, oEstadisticas, oMapa, oGrafico;

  // The first that cannot be created, or none.
  const Archivo* Abrir(const Opciones& o) {
    for (auto [sRuta, pArchivo] :
         {std::pair{&o.sResumen, &oResumen}, std::pair{&o.sDestinos, &oDestinos},
          std::pair{&o.sEstadisticas, &oEstadisticas}, std::pair{&o.sMapa, &oMapa},
          std::pair{&o.sGrafico, &oGrafico}}) {
      if (!sRuta->empty() && !pArchivo->Abrir(*sRuta)) return pArchivo;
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

Tramo TramoDe(const Opciones& o) {
  Tramo t;
  t.iDesde = o.iDesdeCiclo;
  t.oHasta = o.oMaxCiclos;
  // A quiet run with no cap would print nothing for ever: it stops when
  // nothing changes any more.
  t.bHastaEstable = o.bHastaEstable || (o.bSilencio && !o.oMaxCiclos);
  return t;
}

// --check and --print-settings build no world: what else was asked for is
// said to be ignored, so that nobody looks for a file that never comes.
void AvisarIgnorados(const Opciones& o, const char* sOrden) {
  std::string s;
  const auto Anotar = [&s](const std::string& sOpcion) { s += (s.empty() ? "" : ", ") + sOpcion; };
  for (const auto& [sOpcion, pRuta] : ArchivosPedidos(o)) {
    Anotar(std::string(sOpcion) + " " + *pRuta);
  }
  if (o.oMaxCiclos) Anotar("-n " + std::to_string(*o.oMaxCiclos));
  if (o.iDesdeCiclo > 0) Anotar("--from-cycle " + std::to_string(o.iDesdeCiclo));
  if (o.bHastaEstable) Anotar("--until-steady");
  if (s.empty()) return;
  std::fprintf(stderr, "quimeral: aviso: %s no construye el mundo: no se tiene en cuenta %s\n",
               sOrden, s.c_str());
}

}  // namespace

Estado Fallar(Estado e, const std::string& sQue, const std::string& sMotivo) {
  std::size_t iDesde = 0;
  for (;;) {  // a line for each line of the reason
    const std::size_t iFin = sMotivo.find('\n', iDesde);
    std::fprintf(stderr, "quimeral: %s: %s\n", sQue.c_str(),
                 sMotivo.substr(iDesde, iFin - iDesde).c_str());
    if (iFin == std::string::npos) return e;
    iDesde = iFin + 1;
  }
}

Estado Imprimir(std::string_view sTexto) {
  std::size_t iEscritos = 0;
  const int iError = EscribirTodo(STDOUT_FILENO, sTexto, iEscritos);
  if (iError == 0) return Estado::kTerminado;
  if (iError == EPIPE) return Estado::kSalidaFallida;
  return Fallar(Estado::kSalidaFallida, "error de salida",
                std::string("no se pudo escribir en la salida estandar: ") + std::strerror(iError));
}

Estado Rechazar(const Opciones& oOpciones, const std::vector<std::string>& sMotivos) {
  for (const std::string& s : sMotivos) {
    Fallar(Estado::kRechazado, "configuracion rechazada (" + oOpciones.sArchivo + ")", s);
  }
  return Estado::kRechazado;
}

std::optional<Estado> LeerAjustes(const Opciones& oOpciones, Configuracion& oConfig) {
  Diagnostico oDiagnostico(oOpciones.sArchivo);
  const Lectura e = LeerArchivoConfiguracion(oOpciones.sArchivo.c_str(), oConfig, &oDiagnostico);
  for (const std::string& s : oDiagnostico.Lineas()) {
    std::fprintf(stderr, "quimeral: aviso: %s\n", s.c_str());
  }
  if (e == Lectura::kDemasiadoGrande) return Rechazar(oOpciones, {DescribirLectura(e)});
  if (e != Lectura::kLeido) {
    return Fallar(Estado::kArchivoIlegible, oOpciones.sArchivo, DescribirLectura(e, &oDiagnostico));
  }
  AplicarAjustes(oOpciones, oConfig);
  return std::nullopt;
}

Estado Revisar(const Opciones& oOpciones) {
  AvisarIgnorados(oOpciones, "--check");
  Configuracion oConfig;
  if (const auto e = LeerAjustes(oOpciones, oConfig)) return *e;
  const std::vector<std::string> sMotivos = ValidarConfiguracion(oConfig);
  if (!sMotivos.empty()) return Rechazar(oOpciones, sMotivos);
  // Sound is also that it fits: the check a run makes before it allocates.
  if (const auto s = FaltaDeMemoria(MemoriaDeLosAjustes(oConfig))) {
    return Fallar(Estado::kSinMemoria, "memoria insuficiente", *s);
  }
  return Imprimir(oOpciones.sArchivo + ": configuracion valida\n");
}

Estado MostrarAjustes(const Opciones& oOpciones) {
  AvisarIgnorados(oOpciones, "--print-settings");
  Configuracion oConfig;
  if (const auto e = LeerAjustes(oOpciones, oConfig)) return *e;
  // A value the reader had to clamp, or settings a run would refuse, are
  // not written out as if they were sound.
  const std::vector<std::string> sMotivos = ValidarConfiguracion(oConfig);
  if (!sMotivos.empty()) return Rechazar(oOpciones, sMotivos);
  std::string s;
  for (const Clave& c : kClaves) {
    s += std::string(c.sNombre) + " = " + std::to_string(oConfig.*c.pCampo) + ";\n";
  }
  return Imprimir(s);
}

namespace {

// One world and everything a run of it writes, step by step; each step
// gives the exit status when the run must stop there.
class Experimento {
 public:
  explicit Experimento(const Opciones& oOpciones)
      : o_(oOpciones),
        pSalida_(o_.bSilencio ? std::make_unique<Salida>(Salida::Descarte{})
                              : std::make_unique<Salida>(stdout)),
        oMundo_(*pSalida_),
        // Timed from here: the world's first clock reading comes first, so
        // that a clock that is only read to seed sees the readings it expects.
        tInicio_(std::chrono::steady_clock::now()) {
    oMundo_.sArchivo = o_.sArchivo;
    oMundo_.oSemilla = o_.oSemilla;
  }

  // Only once the world is built: a run refused before (its settings, its
  // memory) leaves every file as it was.
  std::optional<Estado> AbrirArchivos() {
    if (const Archivo* p = oArchivos_.Abrir(o_)) return FalloDeArchivo(*p);
    DiferirParadas();  // from here a stop leaves whole rows
    return std::nullopt;
  }

  // Banner, settings file and --set, setup, fates.
  std::optional<Estado> Construir() {
    Salida& oSalida = *pSalida_;
    Presentar(oSalida);
    if (!oSalida.Vaciar()) return FalloDeSalida(oSalida);
    const int iLectura = oMundo_.LeerConfiguracion();
    if (iLectura == kConfiguracionRechazada) return Rechazar(o_, {oMundo_.Motivo()});
    bLeido_ = iLectura == kArchivoLeido;
    AplicarAjustes(o_, oMundo_.oConfig);
    if (!oSalida.Vaciar()) return FalloDeSalida(oSalida);
    switch (oMundo_.Construir()) {
      case kHecho: break;
      case kConfiguracionRechazada: return Rechazar(o_, {oMundo_.Motivo()});
      case kSinMemoria:
        return Fallar(Estado::kSinMemoria, "memoria insuficiente", oMundo_.Motivo());
      case kSalidaFallida: return FalloDeSalida(oSalida);
      default:
        return Fallar(Estado::kSalidaFallida, "error interno",
                      "resultado desconocido de la construccion del mundo");
    }
    if (!oDestinos_.Construir(oMundo_, NucleosDisponibles())) {
      return Fallar(Estado::kSinMemoria, "memoria insuficiente",
                    "no hay memoria para los destinos de los organismos (iTotalOrg)");
    }
    return std::nullopt;
  }

  // The fates are known before the first line: their file is written whole.
  std::optional<Estado> EscribirLosDestinos() {
    Archivo& oArchivo = oArchivos_.oDestinos;
    if (!oArchivo.Abierto()) return std::nullopt;
    EscribirDestinos(oArchivo, oMundo_, oDestinos_);
    if (!oArchivo.Cerrar()) return FalloDeArchivo(oArchivo);
    return std::nullopt;
  }

  // Before the run: a run without end still leaves its pictures.
  std::optional<Estado> Dibujar() {
    if (DibujarCorrida(oArchivos_.oMapa, oArchivos_.oGrafico, oMundo_, oDestinos_, o_)) {
      return std::nullopt;
    }
    return FalloDeArchivo(*oArchivos_.Fallido());
  }

  std::optional<Estado> Correr() {
    const Tramo oTramo = TramoDe(o_);
    Archivo& oEstadisticas = oArchivos_.oEstadisticas;
    if (o_.bSilencio && !oEstadisticas.Abierto()) {
      oRecorrido_ = Prever(oDestinos_, oTramo);  // nothing to print: nothing to run
      AvisarSinLineas();
      return std::nullopt;
    }
    Observador oObservador;
    if (oEstadisticas.Abierto()) {
      oEstadisticas.Escribir(kCabeceraEstadisticas);
      oObservador = [&](const Linea& l) {
        if (SenalDeParada() != 0) return false;
        oEstadisticas.Escribir(FilaEstadisticas(l, oDestinos_));
        // Rows keep pace with the lines a person sees.
        return o_.bSilencio ? oEstadisticas.Bien() : oEstadisticas.Vaciar();
      };
    }
    oRecorrido_ = Ejecutar(oDestinos_, *pSalida_, oTramo, oObservador);
    AvisarSinLineas();
    if (!oEstadisticas.Cerrar()) return FalloDeArchivo(oEstadisticas);
    if (oRecorrido_.eFinal == Final::kSalidaFallida) return FalloDeSalida(*pSalida_);
    return std::nullopt;
  }

  std::optional<Estado> Resumir() {
    Archivo& oArchivo = oArchivos_.oResumen;
    if (!oArchivo.Abierto()) return std::nullopt;
    Resumen r = ResumirMundo(oMundo_, oDestinos_);
    r.eFinal = oRecorrido_.eFinal;
    r.oCiclos = oRecorrido_.oUltimaLinea;
    r.fSegundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - tInicio_).count();
    oArchivo.Escribir(ResumenJson(r));
    if (!oArchivo.Cerrar()) return FalloDeArchivo(oArchivo);
    return std::nullopt;
  }

  // --from-cycle past the end of a run that ends: no line to print.
  void AvisarSinLineas() const {
    if (oRecorrido_.oUltimaLinea || oRecorrido_.eFinal == Final::kSalidaFallida) return;
    std::fprintf(stderr,
                 "quimeral: aviso: --from-cycle %llu: la corrida termina antes, en la linea %llu, "
                 "que no lista a nadie; no se imprime ninguna linea\n",
                 static_cast<unsigned long long>(o_.iDesdeCiclo),
                 static_cast<unsigned long long>(oDestinos_.LineaFinal().value_or(0)));
  }

  Estado Resultado() const { return bLeido_ ? Estado::kTerminado : Estado::kArchivoIlegible; }

 private:
  const Opciones& o_;
  Archivos oArchivos_;
  std::unique_ptr<Salida> pSalida_;
  Mundo oMundo_;
  std::chrono::steady_clock::time_point tInicio_;
  bool bLeido_ = true;
  Destinos oDestinos_;
  Recorrido oRecorrido_{Final::kExtinta, std::nullopt};
};

}  // namespace

Estado Experimentar(const Opciones& oOpciones) {
  Experimento e(oOpciones);
  for (auto pPaso :
       {&Experimento::Construir, &Experimento::AbrirArchivos, &Experimento::EscribirLosDestinos,
        &Experimento::Dibujar, &Experimento::Correr, &Experimento::Resumir}) {
    if (const std::optional<Estado> oFin = (e.*pPaso)()) return *oFin;
    if (SenalDeParada() != 0) return Estado::kSalidaFallida;  // told by the caller
  }
  return e.Resultado();
}

}  // namespace quimeral::lab
