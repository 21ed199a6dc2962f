#include "lab/barrido.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/parada.h"
#include "lab/archivo.h"
#include "lab/dibujos.h"
#include "lab/experimento.h"
#include "lab/informes.h"
#include "random/reloj.h"
#include "settings/validacion.h"
#include "sim/destinos.h"
#include "sim/hilos.h"
#include "sim/memoria.h"
#include "sim/mundo.h"
#include "sim/salida.h"

namespace quimeral::lab {

namespace {

constexpr std::uint64_t kBitAlto = std::uint64_t{1} << 31;
constexpr std::uint64_t kSemillas = std::uint64_t{1} << 32;

std::string Opcional(const std::optional<std::uint64_t>& o) {
  return o ? std::to_string(*o) : std::string();
}

// A world's row, or why it could not be built.
struct Fila {
  Estado eEstado = Estado::kTerminado;
  std::string sMotivo;
  Figuras oFiguras;
};

Fila CorrerMundo(const Configuracion& oConfig, std::uint32_t iSemilla) {
  Salida oSalida{Salida::Descarte{}};
  Mundo oMundo(oSalida);
  oMundo.oConfig = oConfig;
  oMundo.oSemilla = iSemilla;
  oMundo.iMaxHilos = 1;  // the sweep's threads are busy with worlds of their own
  if (oMundo.Construir() != kHecho) return {Estado::kSinMemoria, oMundo.Motivo(), {}};
  Destinos oDestinos;
  if (!oDestinos.Construir(oMundo, 1)) {
    return {
        Estado::kSinMemoria, "no hay memoria para los destinos de los organismos (iTotalOrg)", {}};
  }
  return {Estado::kTerminado, {}, FigurasDe(oMundo, oDestinos)};
}

// A world that runs out of memory on a sweep's thread is a row that says so:
// an exception must not end the thread, which would end the program.
Fila Correr(const Configuracion& oConfig, std::uint32_t iSemilla) {
  try {
    return CorrerMundo(oConfig, iSemilla);
  } catch (const std::exception&) {
    return {Estado::kSinMemoria,
            "no hay memoria para el mundo de la semilla " + std::to_string(iSemilla),
            {}};
  }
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

}  // namespace

Semillas SemillasDelFragmento(std::uint64_t iDesde, std::uint64_t iReplicas, Fragmento f) {
  // Share I holds the seeds from floor(K*I/T) to floor(K*(I+1)/T); K is at
  // most 2^32 and T at most kMaxFragmentos, so K*I fits in 64 bits.
  const auto Corte = [&](std::uint64_t i) { return iReplicas * i / f.iTotal; };
  return {iDesde + Corte(f.iIndice), Corte(f.iIndice + 1) - Corte(f.iIndice)};
}

namespace {

std::string FilaDeBarrido(const Figuras& r) {
  return std::to_string(r.iSemilla) + "," + std::to_string(r.iArmados) + "," +
         std::to_string(r.iInmortales) + "," + Opcional(r.oFinal) + "," + Opcional(r.oEstable) +
         "," + Opcional(r.oVidaMasLarga) + "\n";
}

// Takes each world's figures in seed order; a status stops the sweep.
using Entrega = std::function<std::optional<Estado>(const Figuras&)>;

// Builds the worlds of oSemillas on up to iHilos threads and hands their
// figures to oEntregar in seed order, on the calling thread.
std::optional<Estado> RecorrerSemillas(const Configuracion& oConfig, Semillas oSemillas,
                                       std::size_t iHilos, const Entrega& oEntregar) {
  iHilos = std::clamp<std::uint64_t>(iHilos, 1, std::max<std::uint64_t>(oSemillas.iCuantas, 1));
  Rondas oRondas(4 * iHilos);
  std::atomic<std::uint64_t> iSiguiente{0};
  const auto Trabajar = [&] {
    for (std::uint64_t i; !oRondas.Parado() && (i = iSiguiente++) < oSemillas.iCuantas;) {
      if (!oRondas.Poner(i, Correr(oConfig, static_cast<std::uint32_t>(oSemillas.iPrimera + i)))) {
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
  std::optional<Estado> oFin;
  for (std::uint64_t i = 0; i < oSemillas.iCuantas && !oFin; ++i) {
    const Fila f = oRondas.Tomar(i);
    if (f.eEstado != Estado::kTerminado) {
      oFin = Fallar(f.eEstado, "memoria insuficiente", f.sMotivo);
    } else {
      oFin = oEntregar(f.oFiguras);
    }
  }
  oRondas.Parar();
  for (std::thread& h : oHilos) h.join();
  return oFin;
}

// Each world's ends_after, kept only when the sweep is to be plotted (a
// sweep of millions of seeds keeps nothing otherwise), and the plot's file,
// opened only when the rows are all there.
class Finales {
 public:
  explicit Finales(const Opciones& o) : bPedido_(!o.sGrafico.empty()) {}
  // Room for iCuantas of them, set aside before the first world: a plot
  // of billions of seeds is refused at once rather than after hours.
  std::optional<Estado> Reservar(std::uint64_t iCuantas) {
    if (!bPedido_) return std::nullopt;
    const std::uint64_t iBytes = iCuantas * sizeof(std::uint64_t);
    const std::optional<std::uint64_t> oDisponible = MemoriaDisponible();
    bool bCabe = !oDisponible || iBytes <= *oDisponible;
    if (bCabe) {
      try {
        piFinales_.reserve(iCuantas);
      } catch (const std::exception&) {
        bCabe = false;
      }
    }
    if (bCabe) return std::nullopt;
    return Fallar(Estado::kSinMemoria, "memoria insuficiente",
                  "--plot guarda 8 bytes por semilla: " + std::to_string(iBytes) + " bytes para " +
                      std::to_string(iCuantas) +
                      " semillas, mas de los que hay; reparta el barrido con --shard");
  }
  void Anotar(const std::optional<std::uint64_t>& oFinal) {
    if (bPedido_) piFinales_.push_back(oFinal.value_or(kNunca));
  }
  // Draws the plot when one was asked for.
  Estado Dibujar(std::uint64_t iPrimera, const Opciones& o) {
    if (!bPedido_) return Estado::kTerminado;
    if (oGrafico_.Abrir(o.sGrafico) && DibujarBarrido(oGrafico_, piFinales_, iPrimera, o)) {
      return Estado::kTerminado;
    }
    return Fallo();
  }
  Estado Fallo() const {
    return Fallar(Estado::kSalidaFallida, "no se pudo escribir " + oGrafico_.Ruta(),
                  oGrafico_.Motivo());
  }

 private:
  bool bPedido_;
  Archivo oGrafico_;
  std::vector<std::uint64_t> piFinales_;
};

// Threads beyond the cores or the worlds help nothing: -j is cut to them,
// and told so when it was given.
std::size_t HilosDelBarrido(std::size_t iPedidos, std::uint64_t iMundos) {
  const std::uint64_t iNucleos = NucleosDisponibles();
  const std::uint64_t iUtiles = std::max<std::uint64_t>(std::min(iNucleos, iMundos), 1);
  if (iPedidos == 0) return static_cast<std::size_t>(iUtiles);
  if (iPedidos > iUtiles) {
    std::fprintf(stderr,
                 "quimeral: aviso: -j %zu: se usan %llu hilos, que bastan para %llu mundos en %llu "
                 "nucleos\n",
                 iPedidos, static_cast<unsigned long long>(iUtiles),
                 static_cast<unsigned long long>(iMundos),
                 static_cast<unsigned long long>(iNucleos));
    return static_cast<std::size_t>(iUtiles);
  }
  return iPedidos;
}

// What a thread takes besides its world: its stack and the allocator's arena
// it is given, both counted against an address-space limit.
constexpr std::uint64_t kPorHilo = std::uint64_t{72} << 20;

// The worlds a sweep has in flight, one a thread, must fit together: as many
// threads as fit, told when that is fewer; status 3 at once when one world
// alone does not.
std::optional<Estado> CaberEnMemoria(const Configuracion& oConfig, std::size_t& iHilos) {
  const std::uint64_t iMundo = MemoriaDeLosAjustes(oConfig);
  if (const auto s = FaltaDeMemoria(iMundo))
    return Fallar(Estado::kSinMemoria, "memoria insuficiente", *s);
  const std::optional<std::uint64_t> oDisponible = MemoriaDisponible();
  if (!oDisponible) return std::nullopt;
  const std::uint64_t iCaben = std::max<std::uint64_t>(*oDisponible / (iMundo + kPorHilo), 1);
  if (iCaben < iHilos) {
    std::fprintf(stderr,
                 "quimeral: aviso: %zu mundos a la vez no caben en la memoria libre (%llu MB, unos "
                 "%llu MB cada uno): se usan %llu hilos\n",
                 iHilos, static_cast<unsigned long long>(*oDisponible >> 20),
                 static_cast<unsigned long long>((iMundo + kPorHilo) >> 20),
                 static_cast<unsigned long long>(iCaben));
    iHilos = static_cast<std::size_t>(iCaben);
  }
  return std::nullopt;
}

// The seeds of the sweep asked for, once they are known to be seeds.
std::optional<Estado> ElegirSemillas(const Opciones& oOpciones, Semillas& oSemillas) {
  const std::uint64_t iDesde =
      oOpciones.oSemilla ? *oOpciones.oSemilla
                         : static_cast<std::uint32_t>(Segundos(RelojDelSistema().Milisegundos()));
  const std::uint64_t iReplicas = *oOpciones.oReplicas;
  if (iReplicas > kSemillas - iDesde) {  // iDesde + iReplicas may not fit
    return Fallar(Estado::kRechazado, "--replicates",
                  std::to_string(iReplicas) + " semillas desde " + std::to_string(iDesde) +
                      " pasan de la ultima semilla, 4294967295: como mucho " +
                      std::to_string(kSemillas - iDesde));
  }
  oSemillas = SemillasDelFragmento(iDesde, iReplicas, oOpciones.oFragmento);
  // Only the seeds this process runs: a shard below 2^31 repeats no world.
  if (oSemillas.iCuantas > 0 && oSemillas.iPrimera + oSemillas.iCuantas > kBitAlto) {
    std::fprintf(stderr,
                 "quimeral: aviso: las semillas desde 2147483648 dan los mismos mundos que las "
                 "semillas 2^31 menores (el bit alto no llega a ningun sorteo)\n");
  }
  return std::nullopt;
}

}  // namespace

Estado Barrer(const Opciones& oOpciones) {
  Configuracion oConfig;
  if (const auto e = LeerAjustes(oOpciones, oConfig)) return *e;
  if (const auto s = ValidarConfiguracion(oConfig); !s.empty()) return Rechazar(oOpciones, s);
  Semillas oSemillas{};
  if (const auto e = ElegirSemillas(oOpciones, oSemillas)) return *e;
  Finales oFinales(oOpciones);
  if (const auto e = oFinales.Reservar(oSemillas.iCuantas)) return *e;
  std::size_t iHilos = HilosDelBarrido(oOpciones.iHilos, oSemillas.iCuantas);
  if (const auto e = CaberEnMemoria(oConfig, iHilos)) return *e;

  Archivo oSalida;
  oSalida.Abrir("-");
  DiferirParadas();  // rows go out from here: a stop leaves whole ones
  oSalida.Escribir(kCabeceraBarrido);
  const auto FalloDeSalida = [&oSalida]() -> std::optional<Estado> {
    if (SenalDeParada() != 0) return Estado::kSalidaFallida;  // told by the caller
    if (oSalida.Vaciar()) return std::nullopt;
    if (oSalida.Error() == EPIPE) return Estado::kSalidaFallida;  // the reader went away
    return Fallar(Estado::kSalidaFallida, "error de salida",
                  "no se pudo escribir en la salida estandar: " + oSalida.Motivo());
  };
  if (const auto e = FalloDeSalida()) return *e;
  const auto e = RecorrerSemillas(oConfig, oSemillas, iHilos, [&](const Figuras& r) {
    oSalida.Escribir(FilaDeBarrido(r));
    oFinales.Anotar(r.oFinal);
    // Rows go out as they are known, so a stopped sweep keeps what it did.
    return FalloDeSalida();
  });
  if (e) return *e;
  return oFinales.Dibujar(oSemillas.iPrimera, oOpciones);
}

}  // namespace quimeral::lab
