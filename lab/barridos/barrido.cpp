#include "lab/barridos/barrido.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "archivos/archivo.h"
#include "common/parada.h"
#include "common/traduccion.h"
#include "hilos/en_orden.h"
#include "lab/barridos/progreso.h"
#include "lab/corridas/correr.h"
#include "lab/corridas/dibujos.h"
#include "lab/corridas/informes.h"
#include "random/reloj.h"
#include "salida/salida.h"
#include "settings/validacion.h"
#include "sim/destinos.h"
#include "sim/memoria.h"
#include "sim/mundo.h"

namespace quimeral::lab {

namespace {

constexpr std::uint64_t kSemillas = std::uint64_t{1} << 32;

std::string Opcional(const std::optional<std::uint64_t>& o) {
  return o ? std::to_string(*o) : std::string();
}

FilaDeSemilla FilaDe(const Configuracion& oConfig, std::uint32_t iSemilla) {
  FilaDeSemilla f;
  // Room for all the sweep's worlds at once was found first: CaberEnMemoria.
  f.oResultado = MedirMundo(oConfig, iSemilla, true, [&f](const Mundo& m, const Destinos& d) {
    f.oFiguras = FigurasDe(m, d);
  });
  return f;
}

// A world that runs out of memory on a sweep's thread is a row that says so.
FilaDeSemilla FilaDeLaSemilla(const Configuracion& oConfig, std::uint32_t iSemilla) {
  try {
    return FilaDe(oConfig, iSemilla);
  } catch (const std::bad_alloc&) {
    return {
        Resultado::Fallo(Estado::kSinMemoria, Tr("no memory for the world of seed {0}", iSemilla)),
        {}};
  }
}

}  // namespace

std::string AvisoSemillasAltas() {
  return Tr(
      "seeds from 2147483648 give the same worlds as the seeds 2^31 below them (the high "
      "bit reaches no draw)");
}

void AvisarSemillasAltas(std::uint64_t iPrimera, std::uint64_t iCuantas) {
  if (iCuantas > 0 && iPrimera + iCuantas > kSemillaAlta) {
    std::fprintf(stderr, "quimeral: %s\n", Tr("warning: {0}", AvisoSemillasAltas()).c_str());
  }
}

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

// Each world's ends_after, kept only when the sweep is to be plotted (a
// sweep of millions of seeds keeps nothing otherwise), and the plot's file,
// opened only when the rows are all there.
class Finales {
 public:
  explicit Finales(const OpcionesDeBarrido& o) : bPedido_(!o.sGrafico.empty()) {}
  // Room for iCuantas of them, set aside before the first world: a plot
  // of billions of seeds is refused at once rather than after hours.
  Resultado Reservar(std::uint64_t iCuantas) {
    if (!bPedido_) return {};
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
    if (bCabe) return {};
    return lab::Fallo(Estado::kSinMemoria, Tr("not enough memory"),
                      Tr("--plot keeps 8 bytes a seed: {0} bytes for {1} seeds, more than there "
                         "are; split the sweep with --shard",
                         iBytes, iCuantas));
  }
  void Anotar(const std::optional<std::uint64_t>& oFinal) {
    if (bPedido_) piFinales_.push_back(oFinal.value_or(kNunca));
  }
  // Draws the plot when one was asked for.
  Resultado Dibujar(std::uint64_t iPrimera, const OpcionesDeBarrido& o) {
    if (!bPedido_) return {};
    if (oGrafico_.Abrir(o.sGrafico).Bien() &&
        DibujarBarrido(oGrafico_, piFinales_, iPrimera, o).Bien()) {
      return {};
    }
    return Fallo();
  }

 private:
  // Unlike the rows, the plot says so even when its reader went away.
  Resultado Fallo() const {
    if (oGrafico_.Error() != EPIPE) return oGrafico_.Fallo();
    return lab::Fallo(Estado::kSalidaFallida, Tr("cannot write {0}", oGrafico_.Ruta()),
                      std::strerror(EPIPE));
  }

  bool bPedido_;
  Archivo oGrafico_;
  std::vector<std::uint64_t> piFinales_;
};

// The seeds of the sweep asked for, once they are known to be seeds.
Resultado ElegirSemillas(const OpcionesDeBarrido& oOpciones, Semillas& oSemillas) {
  const std::uint64_t iDesde =
      oOpciones.oSemilla ? *oOpciones.oSemilla
                         : static_cast<std::uint32_t>(Segundos(RelojDelSistema().Milisegundos()));
  const std::uint64_t iReplicas = *oOpciones.oReplicas;
  if (iReplicas > kSemillas - iDesde) {  // iDesde + iReplicas may not fit
    return Fallo(Estado::kRechazado, "--replicates",
                 Tr("{0} seeds from {1} go past the last seed, 4294967295: at most {2}", iReplicas,
                    iDesde, kSemillas - iDesde));
  }
  oSemillas = SemillasDelFragmento(iDesde, iReplicas, oOpciones.oFragmento);
  // Only the seeds this process runs: a shard below 2^31 repeats no world.
  AvisarSemillasAltas(oSemillas.iPrimera, oSemillas.iCuantas);
  return {};
}

}  // namespace

std::size_t HilosQueCaben(std::uint64_t iMundo, std::optional<std::uint64_t> oDisponible,
                          std::size_t iHilos, std::string& sAviso) {
  sAviso.clear();
  if (!oDisponible) return iHilos;
  // A thread keeps its stack and its allocator's arena once it has built a
  // world, so every thread's share stays taken while any world is built.
  const std::uint64_t iCada = iMundo + kMemoriaPorHilo;
  const std::uint64_t iCaben = std::max<std::uint64_t>(*oDisponible / iCada, 1);
  if (iCaben >= iHilos) return iHilos;
  sAviso = TrPlural(
      "{0} worlds at once do not fit in the free memory ({1} MB, some {2} MB each): "
      "{3} thread is used",
      "{0} worlds at once do not fit in the free memory ({1} MB, some {2} MB each): "
      "{3} threads are used",
      iCaben, iHilos, *oDisponible >> 20, iCada >> 20, iCaben);
  return static_cast<std::size_t>(iCaben);
}

Resultado CaberEnMemoria(const Configuracion& oConfig, std::size_t& iHilos, std::string& sAviso) {
  sAviso.clear();
  const std::uint64_t iMundo = MemoriaDeLosAjustes(oConfig);
  if (const auto s = FaltaDeMemoria(iMundo)) return Resultado::Fallo(Estado::kSinMemoria, *s);
  iHilos = HilosQueCaben(iMundo, MemoriaDisponible(), iHilos, sAviso);
  return {};
}

Resultado RecorrerSemillas(const Configuracion& oConfig, std::uint64_t iCuantas,
                           const std::function<std::uint32_t(std::uint64_t)>& fSemilla,
                           std::size_t iHilos,
                           const std::function<Resultado(const FilaDeSemilla&)>& fEntregar,
                           const std::function<Resultado()>& fFinDeBloque) {
  Resultado oFin;
  const bool bEmpezado = HacerEnOrden<FilaDeSemilla>(
      iCuantas, iHilos, [&](std::uint64_t i) { return FilaDeLaSemilla(oConfig, fSemilla(i)); },
      [&](std::uint64_t, const std::vector<FilaDeSemilla>& oBloque) {
        for (const FilaDeSemilla& f : oBloque) {
          if (oFin = fEntregar(f); !oFin.Bien()) return false;
        }
        if (fFinDeBloque) oFin = fFinDeBloque();
        return oFin.Bien();
      });
  return bEmpezado ? oFin : SinHilos();
}

// Threads beyond the cores or the worlds help nothing: -j is cut to them,
// and told so when it was given.
std::size_t HilosDelBarrido(std::size_t iPedidos, std::uint64_t iMundos, std::uint64_t iNucleos) {
  const std::uint64_t iUtiles = std::max<std::uint64_t>(std::min(iNucleos, iMundos), 1);
  if (iPedidos == 0) return static_cast<std::size_t>(iUtiles);
  if (iPedidos > iUtiles) {
    const std::string s =
        TrPlural("-j {0}: {1} thread is used, enough for {2} worlds on {3} cores",
                 "-j {0}: {1} threads are used, enough for {2} worlds on {3} cores", iUtiles,
                 iPedidos, iUtiles, iMundos, iNucleos);
    std::fprintf(stderr, "quimeral: %s\n", Tr("warning: {0}", s).c_str());
    return static_cast<std::size_t>(iUtiles);
  }
  return iPedidos;
}

Resultado Barrer(const OpcionesDeBarrido& oOpciones, std::uint32_t iNucleos) {
  Configuracion oConfig;
  if (Resultado r = LeerAjustes(oOpciones, oConfig); !r.Bien()) return r;
  if (const auto s = ValidarConfiguracion(oConfig); !s.empty()) return Rechazar(oOpciones, s);
  Semillas oSemillas{};
  if (Resultado r = ElegirSemillas(oOpciones, oSemillas); !r.Bien()) return r;
  Finales oFinales(oOpciones);
  if (Resultado r = oFinales.Reservar(oSemillas.iCuantas); !r.Bien()) return r;
  std::size_t iHilos = HilosDelBarrido(oOpciones.iHilos, oSemillas.iCuantas, iNucleos);
  std::string sAviso;
  if (Resultado r = CaberEnMemoria(oConfig, iHilos, sAviso); !r.Bien()) {
    return Explicar(oOpciones, r);
  }
  if (!sAviso.empty()) std::fprintf(stderr, "quimeral: %s\n", Tr("warning: {0}", sAviso).c_str());

  Archivo oSalida;
  if (Resultado r = oSalida.Abrir("-"); !r.Bien()) return r;
  DiferirParadas();  // rows go out from here: a stop leaves whole ones
  oSalida.Escribir(kCabeceraBarrido);
  const auto FalloDeSalida = [&oSalida]() -> Resultado {
    if (SenalDeParada() != 0) return {Estado::kSalidaFallida, {}};  // told by the caller
    if (oSalida.Vaciar().Bien()) return {};
    if (oSalida.Error() == EPIPE) return {Estado::kSalidaFallida, {}};  // the reader went away
    return FalloDeLaSalidaEstandar(oSalida.Error());
  };
  if (Resultado r = FalloDeSalida(); !r.Bien()) return r;
  // The same progress line as an experiment's, without points.
  Avisador oAvisador(oOpciones.eProgreso);
  Avance oAvance;
  oAvance.iTotal = oSemillas.iCuantas;
  const auto Semilla = [&oSemillas](std::uint64_t i) {
    return static_cast<std::uint32_t>(oSemillas.iPrimera + i);
  };
  const auto Entregar = [&](const FilaDeSemilla& f) -> Resultado {
    if (!f.oResultado.Bien()) return Explicar(oOpciones, f.oResultado);
    oSalida.Escribir(FilaDeBarrido(f.oFiguras));
    oFinales.Anotar(f.oFiguras.oFinal);
    ++oAvance.iHechas;
    if (SenalDeParada() != 0) return {Estado::kSalidaFallida, {}};  // told by the caller
    return {};
  };
  // Rows go out a block at a time as they are known, and as the sweep
  // ends however it ends, so a stopped sweep keeps what it did.
  const auto FinDeBloque = [&] {
    oAvisador.Anotar(oAvance);
    return FalloDeSalida();
  };
  Resultado e =
      RecorrerSemillas(oConfig, oSemillas.iCuantas, Semilla, iHilos, Entregar, FinDeBloque);
  oAvisador.Terminar(oAvance);
  if (!e.Bien()) return e;
  return oFinales.Dibujar(oSemillas.iPrimera, oOpciones);
}

}  // namespace quimeral::lab
