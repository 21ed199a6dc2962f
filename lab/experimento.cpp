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
#include "random/reloj.h"
#include "salida/salida.h"
#include "settings/validacion.h"
#include "sim/arranque.h"
#include "sim/corrida.h"
#include "sim/destinos.h"
#include "sim/mundo.h"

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

// A reader that went away is no error a person needs to be told about.
Resultado FalloDeSalida(const Salida& oSalida) {
  if (oSalida.Error() == EPIPE) return {Estado::kSalidaFallida, {}};
  return Fallo(
      Estado::kSalidaFallida, "error de salida",
      std::string("no se pudo escribir en la salida estandar: ") + std::strerror(oSalida.Error()));
}

// The files a run writes, each open from the start.
struct Archivos {
  Archivo oResumen, oDestinos, oEstadisticas, oMapa, oGrafico;

  // The failure of the first that cannot be created.
  Resultado Abrir(const Opciones& o) {
    for (auto [sRuta, pArchivo] :
         {std::pair{&o.sResumen, &oResumen}, std::pair{&o.sDestinos, &oDestinos},
          std::pair{&o.sEstadisticas, &oEstadisticas}, std::pair{&o.sMapa, &oMapa},
          std::pair{&o.sGrafico, &oGrafico}}) {
      if (sRuta->empty()) continue;
      if (Resultado r = pArchivo->Abrir(*sRuta); !r.Bien()) return r;
    }
    return {};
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

Resultado Fallo(Estado e, const std::string& sQue, const std::string& sMotivo) {
  return Resultado::Fallo(e, sQue + ": " + sMotivo);
}

Resultado SinMemoriaParaDestinos() {
  return Resultado::Fallo(Estado::kSinMemoria,
                          "no hay memoria para los destinos de los organismos (iTotalOrg)");
}

Resultado Explicar(const Opciones& oOpciones, const Resultado& r, const Salida* pSalida) {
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
                           : r.eEstado == Estado::kSalidaFallida ? "error de salida"
                                                                 : "memoria insuficiente";
  return Lineas(r.eEstado, sQue, r.sMotivos);
}

Resultado Rechazar(const Opciones& oOpciones, const std::vector<std::string>& sMotivos) {
  return Lineas(Estado::kRechazado, "configuracion rechazada (" + oOpciones.sArchivo + ")",
                sMotivos);
}

Resultado LeerAjustes(const Opciones& oOpciones, Configuracion& oConfig) {
  std::string sMotivo;
  const Lectura e = LeerArchivoConAvisos(oOpciones.sArchivo, oConfig, sMotivo);
  if (e == Lectura::kDemasiadoGrande) return Rechazar(oOpciones, {sMotivo});
  if (e != Lectura::kLeido) return Fallo(Estado::kArchivoIlegible, oOpciones.sArchivo, sMotivo);
  AplicarAjustes(oOpciones, oConfig);
  return {};
}

Resultado Revisar(const Opciones& oOpciones) {
  Configuracion oConfig;
  if (Resultado r = LeerAjustes(oOpciones, oConfig); !r.Bien()) return r;
  const std::vector<std::string> sMotivos = ValidarConfiguracion(oConfig);
  if (!sMotivos.empty()) return Rechazar(oOpciones, sMotivos);
  std::printf("%s: configuracion valida\n", oOpciones.sArchivo.c_str());
  return {};
}

Resultado MostrarAjustes(const Opciones& oOpciones) {
  Configuracion oConfig;
  if (Resultado r = LeerAjustes(oOpciones, oConfig); !r.Bien()) return r;
  std::string s;
  for (const Clave& c : kClaves) {
    s += std::string(c.sNombre) + " = " + std::to_string(oConfig.*c.pCampo) + ";\n";
  }
  if (std::fputs(s.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    return Fallo(Estado::kSalidaFallida, "error de salida",
                 "no se pudo escribir en la salida estandar");
  }
  return {};
}

namespace {

// One world and everything a run of it writes, step by step; each step
// gives what stops the run there, or Bien() to go on.
class Experimento {
 public:
  // oSemilla was made, and read the clock, where the run started; the run's
  // time is counted from here.
  Experimento(const Opciones& oOpciones, const Semilla& oSemilla, std::uint32_t iHilos)
      : o_(oOpciones),
        oSemilla_(oSemilla),
        iHilos_(iHilos),
        pSalida_(o_.bSilencio ? std::make_unique<Salida>(Salida::Descarte{})
                              : std::make_unique<Salida>(stdout)),
        oArranque_(oMundo_, *pSalida_, iHilos),
        tInicio_(std::chrono::steady_clock::now()) {
    pSalida_->Repartir({iHilos});  // the long texts, on the run's threads
  }

  Resultado AbrirArchivos() { return oArchivos_.Abrir(o_); }

  // Banner, settings file and --set, setup, fates.
  Resultado Construir() {
    Salida& oSalida = *pSalida_;
    const Resultado r = oArranque_.Inicializar(o_.sArchivo, oSemilla_,
                                               [this](Configuracion& c) { AplicarAjustes(o_, c); });
    bLeido_ = oArranque_.Leido();
    if (!r.Bien()) return Explicar(o_, r, &oSalida);
    if (!oDestinos_.Construir(oMundo_, iHilos_)) return Explicar(o_, SinMemoriaParaDestinos());
    return {};
  }

  // The fates are known before the first line: their file is written whole.
  Resultado EscribirLosDestinos() {
    Archivo& oArchivo = oArchivos_.oDestinos;
    if (!oArchivo.Abierto()) return {};
    EscribirDestinos(oArchivo, oMundo_, oDestinos_);
    return oArchivo.Cerrar();
  }

  // Before the run: a run without end still leaves its pictures.
  Resultado Dibujar() {
    return DibujarCorrida(oArchivos_.oMapa, oArchivos_.oGrafico, oMundo_, oDestinos_, o_, iHilos_);
  }

  Resultado Correr() {
    const Tramo oTramo = TramoDe(o_);
    Archivo& oEstadisticas = oArchivos_.oEstadisticas;
    if (o_.bSilencio && !oEstadisticas.Abierto()) {
      oRecorrido_ = *Prever(oDestinos_, oTramo);  // nothing to print: nothing to run
      return {};
    }
    Observador oObservador;
    if (oEstadisticas.Abierto()) {
      oEstadisticas.Escribir(kCabeceraEstadisticas);
      oObservador = [&](const Linea& l) {
        oEstadisticas.Escribir(FilaEstadisticas(l, oDestinos_));
        // Rows keep pace with the lines a person sees.
        return o_.bSilencio ? oEstadisticas.Bien() : oEstadisticas.Vaciar().Bien();
      };
    }
    oRecorrido_ = Ejecutar(oDestinos_, *pSalida_, oTramo, oObservador);
    if (Resultado r = oEstadisticas.Cerrar(); !r.Bien()) return r;
    if (oRecorrido_.eFinal == Final::kSalidaFallida) return FalloDeSalida(*pSalida_);
    return {};
  }

  Resultado Resumir() {
    Archivo& oArchivo = oArchivos_.oResumen;
    if (!oArchivo.Abierto()) return {};
    Resumen r = ResumirMundo(oMundo_, oDestinos_);
    r.eFinal = oRecorrido_.eFinal;
    r.iCiclos = oRecorrido_.iUltimaLinea;
    r.fSegundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - tInicio_).count();
    oArchivo.Escribir(ResumenJson(r));
    return oArchivo.Cerrar();
  }

  // A settings file that could not be read was said so as the run began
  // (the run went on with the defaults); its status is the run's.
  Resultado Cierre() const { return {bLeido_ ? Estado::kTerminado : Estado::kArchivoIlegible, {}}; }

 private:
  const Opciones& o_;
  const Semilla& oSemilla_;
  std::uint32_t iHilos_;
  Archivos oArchivos_;
  std::unique_ptr<Salida> pSalida_;
  Mundo oMundo_;
  Arranque oArranque_;
  std::chrono::steady_clock::time_point tInicio_;
  bool bLeido_ = true;
  Destinos oDestinos_;
  Recorrido oRecorrido_{Final::kExtinta, 0};
};

}  // namespace

Resultado Experimentar(const Opciones& oOpciones, std::uint32_t iHilos) {
  const Semilla oSemilla(RelojDelSistema(), oOpciones.oSemilla);
  Experimento e(oOpciones, oSemilla, iHilos);
  for (auto pPaso :
       {&Experimento::AbrirArchivos, &Experimento::Construir, &Experimento::EscribirLosDestinos,
        &Experimento::Dibujar, &Experimento::Correr, &Experimento::Resumir}) {
    if (Resultado r = (e.*pPaso)(); !r.Bien()) return r;
  }
  return e.Cierre();
}

}  // namespace quimeral::lab
