#include "lab/barrido.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "lab/archivo.h"
#include "lab/dibujos.h"
#include "lab/experimento.h"
#include "random/reloj.h"
#include "settings/validacion.h"
#include "sim/destinos.h"
#include "sim/mundo.h"
#include "sim/salida.h"

namespace quimeral::lab {

namespace {

constexpr std::uint64_t kBitAlto = std::uint64_t{1} << 31;

std::string Opcional(const std::optional<std::uint64_t>& o) {
  return o ? std::to_string(*o) : std::string();
}

// A world's row, or why it could not be built.
struct Fila {
  Estado eEstado = Estado::kTerminado;
  std::string sTexto;
  std::uint64_t iFinal = kNunca;  // ends_after, for the survival plot
};

Fila Replica(const Configuracion& oConfig, std::uint32_t iSemilla) {
  Salida oSalida{Salida::Descarte{}};
  Mundo oMundo(oSalida);
  oMundo.oConfig = oConfig;
  oMundo.oSemilla = iSemilla;
  if (oMundo.Construir() != kHecho) return {Estado::kSinMemoria, oMundo.Motivo()};
  Destinos oDestinos;
  // The sweep's threads are busy with worlds of their own.
  if (!oDestinos.Construir(oMundo, 1)) {
    return {Estado::kSinMemoria, "no hay memoria para los destinos de los organismos (iTotalOrg)"};
  }
  return {Estado::kTerminado,
          std::to_string(iSemilla) + "," + std::to_string(oDestinos.Todos().size()) + "," +
              std::to_string(oDestinos.Inmortales()) + "," + Opcional(oDestinos.LineaFinal()) +
              "," + Opcional(oDestinos.LineaEstable()) + "," + Opcional(oDestinos.VidaMasLarga()) +
              "\n",
          oDestinos.LineaFinal().value_or(kNunca)};
}

// Rows come from the threads in any order and go out in seed order. A
// thread may run only so far ahead of the row going out, so a sweep of
// millions of seeds holds a few rows at a time.
class Rondas {
 public:
  explicit Rondas(std::size_t iVentana) : oFilas_(iVentana) {}
  // False when the rows are no longer wanted.
  bool Poner(std::uint64_t i, Fila oFila) {
    std::unique_lock<std::mutex> oCerrojo(oMutex_);
    oCambio_.wait(oCerrojo, [&] { return bParar_ || i < iTomadas_ + oFilas_.size(); });
    if (bParar_) return false;
    oFilas_[i % oFilas_.size()] = std::move(oFila);
    oCambio_.notify_all();
    return true;
  }
  Fila Tomar(std::uint64_t i) {
    std::unique_lock<std::mutex> oCerrojo(oMutex_);
    std::optional<Fila>& o = oFilas_[i % oFilas_.size()];
    oCambio_.wait(oCerrojo, [&] { return o.has_value(); });
    Fila f = std::move(*o);
    o.reset();
    ++iTomadas_;
    oCambio_.notify_all();
    return f;
  }
  void Parar() {
    const std::lock_guard<std::mutex> oCerrojo(oMutex_);
    bParar_ = true;
    oCambio_.notify_all();
  }
  bool Parado() {
    const std::lock_guard<std::mutex> oCerrojo(oMutex_);
    return bParar_;
  }

 private:
  std::mutex oMutex_;
  std::condition_variable oCambio_;
  std::vector<std::optional<Fila>> oFilas_;
  std::uint64_t iTomadas_ = 0;
  bool bParar_ = false;
};

// Each world's ends_after, kept only when the sweep is to be plotted (a
// sweep of millions of seeds keeps nothing otherwise), and the plot's file.
class Finales {
 public:
  bool Abrir(const Opciones& o) { return o.sGrafico.empty() || oGrafico_.Abrir(o.sGrafico); }
  void Anotar(std::uint64_t iFinal) {
    if (oGrafico_.Abierto()) piFinales_.push_back(iFinal);
  }
  bool Dibujar(std::uint64_t iPrimera, const Opciones& o) {
    return !oGrafico_.Abierto() || DibujarBarrido(oGrafico_, piFinales_, iPrimera, o);
  }
  Estado Fallo() const {
    return Fallar(Estado::kSalidaFallida, "no se pudo escribir " + oGrafico_.Ruta(),
                  oGrafico_.Motivo());
  }

 private:
  Archivo oGrafico_;
  std::vector<std::uint64_t> piFinales_;
};

}  // namespace

Semillas SemillasDelFragmento(std::uint64_t iDesde, std::uint64_t iReplicas, Fragmento f) {
  // Share I holds the seeds from floor(K*I/T) to floor(K*(I+1)/T); K is at
  // most 2^32 and T at most kMaxFragmentos, so K*I fits in 64 bits.
  const auto Corte = [&](std::uint64_t i) { return iReplicas * i / f.iTotal; };
  return {iDesde + Corte(f.iIndice), Corte(f.iIndice + 1) - Corte(f.iIndice)};
}

Estado Barrer(const Opciones& oOpciones) {
  Configuracion oConfig;
  if (const auto e = LeerAjustes(oOpciones, oConfig)) return *e;
  if (const auto s = ValidarConfiguracion(oConfig); !s.empty()) return Rechazar(oOpciones, s);
  const std::uint64_t iDesde =
      oOpciones.oSemilla ? *oOpciones.oSemilla
                         : static_cast<std::uint32_t>(Segundos(RelojDelSistema().Milisegundos()));
  const std::uint64_t iReplicas = *oOpciones.oReplicas;
  if (iDesde + iReplicas - 1 > 0xFFFFFFFFU) {
    return Fallar(Estado::kRechazado, "--replicates",
                  std::to_string(iReplicas) + " semillas desde " + std::to_string(iDesde) +
                      " pasan de la ultima semilla, 4294967295");
  }
  if (iDesde + iReplicas > kBitAlto) {
    std::fprintf(stderr,
                 "quimeral: aviso: las semillas desde 2147483648 dan los mismos mundos que las "
                 "semillas 2^31 menores (el bit alto no llega a ningun sorteo)\n");
  }
  const Semillas oSemillas = SemillasDelFragmento(iDesde, iReplicas, oOpciones.oFragmento);

  Finales oFinales;
  if (!oFinales.Abrir(oOpciones)) return oFinales.Fallo();

  Archivo oSalida;
  oSalida.Abrir("-");
  oSalida.Escribir(kCabeceraBarrido);
  oSalida.Vaciar();
  const std::size_t iHilos = std::clamp<std::uint64_t>(
      oOpciones.iHilos != 0 ? oOpciones.iHilos : std::max(1U, std::thread::hardware_concurrency()),
      1, std::max<std::uint64_t>(oSemillas.iCuantas, 1));
  Rondas oRondas(4 * iHilos);
  std::atomic<std::uint64_t> iSiguiente{0};
  const auto Trabajar = [&] {
    for (std::uint64_t i; !oRondas.Parado() && (i = iSiguiente++) < oSemillas.iCuantas;) {
      if (!oRondas.Poner(i, Replica(oConfig, static_cast<std::uint32_t>(oSemillas.iPrimera + i)))) {
        return;
      }
    }
  };
  std::vector<std::thread> oHilos;
  for (std::size_t h = 0; h < iHilos; ++h) {
    try {
      oHilos.emplace_back(Trabajar);
    } catch (const std::exception&) {
      break;  // the threads started so far do the rest
    }
  }
  if (oHilos.empty()) {
    return Fallar(Estado::kSinMemoria, "memoria insuficiente", "no se pudo empezar ningun hilo");
  }
  Estado e = Estado::kTerminado;
  std::string sMotivo;
  for (std::uint64_t i = 0; i < oSemillas.iCuantas && e == Estado::kTerminado; ++i) {
    Fila f = oRondas.Tomar(i);
    if (f.eEstado != Estado::kTerminado) {
      e = f.eEstado;
      sMotivo = f.sTexto;
      break;
    }
    oSalida.Escribir(f.sTexto);
    oFinales.Anotar(f.iFinal);
    // Rows go out as they are known, so a stopped sweep keeps what it did.
    if (!oSalida.Vaciar()) e = Estado::kSalidaFallida;
  }
  oRondas.Parar();
  for (std::thread& h : oHilos) h.join();
  if (e == Estado::kSinMemoria) return Fallar(e, "memoria insuficiente", sMotivo);
  if (e == Estado::kSalidaFallida && oSalida.Error() != EPIPE) {
    return Fallar(e, "error de salida",
                  "no se pudo escribir en la salida estandar: " + oSalida.Motivo());
  }
  if (e == Estado::kTerminado && !oFinales.Dibujar(oSemillas.iPrimera, oOpciones)) {
    return oFinales.Fallo();
  }
  return e;
}

}  // namespace quimeral::lab
