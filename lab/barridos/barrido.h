// A sweep: the same settings under many seeds, one world a thread, one CSV
// row a seed on standard output, always in seed order whatever the number
// of threads. A shard I/T takes the I-th of T consecutive shares of the
// seeds, so T shards together print exactly the rows of the whole sweep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/resultados.h"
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
// Seeds from 2^31 up give the worlds of the seeds 2^31 below them (no draw
// reaches the high bit): the seeds [iPrimera, iPrimera + iCuantas) are
// told so on standard error when they reach that far.
void AvisarSemillasAltas(std::uint64_t iPrimera, std::uint64_t iCuantas);

Semillas SemillasDelFragmento(std::uint64_t iDesde, std::uint64_t iReplicas, Fragmento f);

// The threads for iMundos worlds on iNucleos cores: iPedidos (-j; 0 for
// every core) cut to what can help, with a warning when it was given.
std::size_t HilosDelBarrido(std::size_t iPedidos, std::uint64_t iMundos, std::uint64_t iNucleos);

// A sweep on -j threads, else on iNucleos.
[[nodiscard]] Resultado Barrer(const OpcionesDeBarrido& oOpciones, std::uint32_t iNucleos);

}  // namespace quimeral::lab
