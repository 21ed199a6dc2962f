// A sweep: the same settings under many seeds, one world a thread, one CSV
// row a seed on standard output, always in seed order whatever the number
// of threads. A shard I/T takes the I-th of T consecutive shares of the
// seeds, so T shards together print exactly the rows of the whole sweep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/resultados.h"
#include "lab/opciones.h"
#include "settings/configuracion.h"

namespace quimeral::lab {

inline constexpr char kCabeceraBarrido[] =
    "seed,assembled,immortal,ends_after,steady_from,longest_life\n";

// The seeds [iPrimera, iPrimera + iCuantas) of shard I of T.
struct Semillas {
  std::uint64_t iPrimera;
  std::uint64_t iCuantas;
};
Semillas SemillasDelFragmento(std::uint64_t iDesde, std::uint64_t iReplicas, Fragmento f);

// The threads for iMundos worlds on iNucleos cores: iPedidos (-j; 0 for
// every core) cut to what can help, with a warning when it was given.
std::size_t HilosDelBarrido(std::size_t iPedidos, std::uint64_t iMundos, std::uint64_t iNucleos);

// A sweep on -j threads, else on iNucleos.
[[nodiscard]] Resultado Barrer(const Opciones& oOpciones, std::uint32_t iNucleos);

}  // namespace quimeral::lab
