#include "lab/experimento.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "lab/archivo.h"
#include "lab/dibujos.h"
#include "lab/informes.h"
#include "settings/diagnostico.h"
#include "settings/validacion.h"
#include "sim/corrida.h"
#include "sim/destinos.h"
#include "sim/mundo.h"
#include "sim/salida.h"

namespace quimeral::lab {

namespace {

std::size_t Nucleos() { return std::max(1U, std::thread::hardware_concurrency()); }

// A reader that went away is no error a person needs to be told about.
Estado FalloDeSalida(const Salida& oSalida) {
  if (oSalida.Error() == EPIPE) return Estado::kSalidaFallida;
  return Fallar(
      Estado::kSalidaFallida, "error de salida",
      std::string("no se pudo escribir en la salida estandar: ") + std::strerror(oSalida.Error()));
}

Estado FalloDeArchivo(const Archivo& oArchivo) {
  if (oArchivo.Error() == EPIPE) return Estado::kSalidaFallida;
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

Estado Rechazar(const Opciones& oOpciones, const std::vector<std::string>& sMotivos) {
  for (const std::string& s : sMotivos) {
    Fallar(Estado::kRechazado, "configuracion rechazada (" + oOpciones.sArchivo + ")", s);
  }
  return Estado::kRechazado;
}

void AplicarAjustes(const Opciones& oOpciones, Configuracion& oConfig) {
  for (const auto& [sClave, iValor] : oOpciones.oAjustes) {
    const int k = IndiceClave(sClave);
    oConfig.*kClaves[static_cast<std::size_t>(k)].pCampo = iValor;
    oConfig.iFueraDeRango &= ~(std::uint32_t{1} << k);
  }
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
  Configuracion oConfig;
  if (const auto e = LeerAjustes(oOpciones, oConfig)) return *e;
  const std::vector<std::string> sMotivos = ValidarConfiguracion(oConfig);
  if (!sMotivos.empty()) return Rechazar(oOpciones, sMotivos);
  std::printf("%s: configuracion valida\n", oOpciones.sArchivo.c_str());
  return Estado::kTerminado;
}

Estado MostrarAjustes(const Opciones& oOpciones) {
  Configuracion oConfig;
  if (const auto e = LeerAjustes(oOpciones, oConfig)) return *e;
  std::string s;
  for (const Clave& c : kClaves) {
    s += std::string(c.sNombre) + " = " + std::to_string(oConfig.*c.pCampo) + ";\n";
  }
  if (std::fputs(s.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    return Fallar(Estado::kSalidaFallida, "error de salida",
                  "no se pudo escribir en la salida estandar");
  }
  return Estado::kTerminado;
}

Estado Experimentar(const Opciones& oOpciones) {
  Archivos oArchivos;
  if (const Archivo* p = oArchivos.Abrir(oOpciones)) return FalloDeArchivo(*p);

  std::unique_ptr<Salida> pSalida = oOpciones.bSilencio
                                        ? std::make_unique<Salida>(Salida::Descarte{})
                                        : std::make_unique<Salida>(stdout);
  Salida& oSalida = *pSalida;
  Mundo oMundo(oSalida);
  // Timed from here: the world's first clock reading comes first, so that a
  // clock that is only read to seed sees the readings it expects.
  const auto tInicio = std::chrono::steady_clock::now();
  oMundo.sArchivo = oOpciones.sArchivo;
  oMundo.oSemilla = oOpciones.oSemilla;
  Presentar(oSalida);
  if (!oSalida.Vaciar()) return FalloDeSalida(oSalida);
  const int iLectura = oMundo.LeerConfiguracion();
  if (iLectura == kConfiguracionRechazada) {
    return Rechazar(oOpciones, {oMundo.Motivo()});
  }
  const bool bLeido = iLectura == 0;
  AplicarAjustes(oOpciones, oMundo.oConfig);
  if (!oSalida.Vaciar()) return FalloDeSalida(oSalida);
  switch (oMundo.Construir()) {
    case kHecho: break;
    case kConfiguracionRechazada:
      return Fallar(Estado::kRechazado, "configuracion rechazada (" + oOpciones.sArchivo + ")",
                    oMundo.Motivo());
    case kSinMemoria: return Fallar(Estado::kSinMemoria, "memoria insuficiente", oMundo.Motivo());
    default: return FalloDeSalida(oSalida);
  }
  Destinos oDestinos;
  if (!oDestinos.Construir(oMundo, Nucleos())) {
    return Fallar(Estado::kSinMemoria, "memoria insuficiente",
                  "no hay memoria para los destinos de los organismos (iTotalOrg)");
  }
  if (oArchivos.oDestinos.Abierto()) {
    EscribirDestinos(oArchivos.oDestinos, oMundo, oDestinos);
    if (!oArchivos.oDestinos.Cerrar()) return FalloDeArchivo(oArchivos.oDestinos);
  }
  // Before the run: a run without end still leaves its pictures.
  if (!DibujarCorrida(oArchivos.oMapa, oArchivos.oGrafico, oMundo, oDestinos, oOpciones)) {
    return FalloDeArchivo(*oArchivos.Fallido());
  }

  const Tramo oTramo = TramoDe(oOpciones);
  Archivo& oEstadisticas = oArchivos.oEstadisticas;
  std::optional<Recorrido> oRecorrido;
  if (oOpciones.bSilencio && !oEstadisticas.Abierto()) {
    oRecorrido = Prever(oDestinos, oTramo);  // nothing to print: nothing to run
  } else {
    if (oEstadisticas.Abierto()) oEstadisticas.Escribir(kCabeceraEstadisticas);
    Observador oObservador;
    if (oEstadisticas.Abierto()) {
      oObservador = [&](const Linea& l) {
        oEstadisticas.Escribir(FilaEstadisticas(l, oDestinos));
        // Rows keep pace with the lines a person sees.
        return oOpciones.bSilencio ? oEstadisticas.Bien() : oEstadisticas.Vaciar();
      };
    }
    oRecorrido = Ejecutar(oDestinos, oSalida, oTramo, oObservador);
    if (!oEstadisticas.Cerrar()) return FalloDeArchivo(oEstadisticas);
    if (oRecorrido->eFinal == Final::kSalidaFallida) {
      return FalloDeSalida(oSalida);
    }
  }
  if (oArchivos.oResumen.Abierto()) {
    Resumen r = ResumirMundo(oMundo, oDestinos);
    r.eFinal = oRecorrido->eFinal;
    r.iCiclos = oRecorrido->iUltimaLinea;
    r.fSegundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - tInicio).count();
    oArchivos.oResumen.Escribir(ResumenJson(r));
    if (!oArchivos.oResumen.Cerrar()) return FalloDeArchivo(oArchivos.oResumen);
  }
  return bLeido ? Estado::kTerminado : Estado::kArchivoIlegible;
}

}  // namespace quimeral::lab
