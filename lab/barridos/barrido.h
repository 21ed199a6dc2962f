// A sweep: the same settings under many seeds, one world a thread, one CSV
// row a seed on standard output, always in seed order whatever the number
// of threads. A shard I/T takes the I-th of T consecutive shares of the
// seeds, so T shards together print exactly the rows of the whole sweep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/resultados.h"
#include "lab/corridas/informes.h"
#include "lab/corridas/opciones_de_corrida.h"
#include "settings/configuracion.h"

namespace quimeral::lab {

// Most shares a sweep can be cut into.
inline constexpr std::uint64_t kMaxFragmentos = std::uint64_t{1} << 31;

// One of T equal shares of a sweep's seeds, counted from 0.
struct Fragmento {
  std::uint64_t iIndice = 0;
  std::uint64_t iTotal = 1;
};

// Progress on standard error: on a terminal only, as lines, or none.
enum class Progreso { kSiTerminal, kLineas, kNada };

// A sweep: a run's options for every world, and how many seeds, on how many
// threads, and which share of them.
struct OpcionesDeBarrido : OpcionesDeCorrida {
  std::optional<std::uint64_t> oReplicas;
  std::size_t iHilos = 0;  // 0: every core
  Fragmento oFragmento;
  Progreso eProgreso = Progreso::kSiTerminal;  // --progress, --no-progress
};

inline constexpr char kCabeceraBarrido[] =
    "seed,assembled,immortal,ends_after,steady_from,longest_life\n";

// The seeds [iPrimera, iPrimera + iCuantas) of shard I of T.
struct Semillas {
  std::uint64_t iPrimera;
  std::uint64_t iCuantas;
};
// Seeds from kSemillaAlta up give the worlds of the seeds 2^31 below them
// (no draw reaches the high bit), which AvisoSemillasAltas tells.
inline constexpr std::uint64_t kSemillaAlta = std::uint64_t{1} << 31;
std::string AvisoSemillasAltas();
// Tells so on standard error when the seeds [iPrimera, iPrimera + iCuantas)
// reach that far.
void AvisarSemillasAltas(std::uint64_t iPrimera, std::uint64_t iCuantas);

Semillas SemillasDelFragmento(std::uint64_t iDesde, std::uint64_t iReplicas, Fragmento f);

// The threads for iMundos worlds on iNucleos cores: iPedidos (-j; 0 for
// every core) cut to what can help, with a warning when it was given.
std::size_t HilosDelBarrido(std::size_t iPedidos, std::uint64_t iMundos, std::uint64_t iNucleos);

// The threads that may build worlds of iMundo bytes at most at once, each
// beside its thread's reserve (kMemoriaPorHilo), in oDisponible bytes:
// iHilos cut to as many as fit, one at least, and sAviso then says so (else
// it is left empty); iHilos as it is when the system does not tell. The one
// rule sweeps and experiments keep their threads to.
std::size_t HilosQueCaben(std::uint64_t iMundo, std::optional<std::uint64_t> oDisponible,
                          std::size_t iHilos, std::string& sAviso);

// The worlds a sweep has in flight, one a thread, must fit together:
// iHilos is cut to as many as fit, and sAviso then says so (else it is left
// empty); kSinMemoria at once, with the reason, when one world alone does
// not. Whether a seed's world is built never depends on the threads.
[[nodiscard]] Resultado CaberEnMemoria(const Configuracion& oConfig, std::size_t& iHilos,
                                       std::string& sAviso);

// A seed's world: its figures, or why it could not be built (kSinMemoria).
struct FilaDeSemilla {
  Resultado oResultado;
  Figuras oFiguras;
};

// Builds the worlds of the seeds fSemilla(0) .. fSemilla(iCuantas - 1) on up
// to iHilos threads (room for them found by CaberEnMemoria) and hands each
// to fEntregar in that order, on the calling thread, a block of seeds at a
// time (hilos/en_orden.h), fFinDeBloque (when given) called after each
// block; a failure from either stops the sweep and is returned. A thread
// runs only so far ahead of the block being taken, so a sweep of millions
// of seeds holds a few at a time.
[[nodiscard]] Resultado RecorrerSemillas(
    const Configuracion& oConfig, std::uint64_t iCuantas,
    const std::function<std::uint32_t(std::uint64_t)>& fSemilla, std::size_t iHilos,
    const std::function<Resultado(const FilaDeSemilla&)>& fEntregar,
    const std::function<Resultado()>& fFinDeBloque = {});

// A sweep on -j threads, else on iNucleos.
[[nodiscard]] Resultado Barrer(const OpcionesDeBarrido& oOpciones, std::uint32_t iNucleos);

}  // namespace quimeral::lab
