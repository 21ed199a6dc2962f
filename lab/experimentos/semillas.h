// The seeds of an experiment's points: the one rule that --resume,
// --aggregate-rows, --sensitivity-rows and examples/sweep/merge.sh keep to
// (the README's "The seeds of a point" says it once for all of them).
// Point p runs the seeds S, S+1, ... in that order: K of them at every
// point; under a target (--until-ci) the pilot's first kPiloto, then as
// many more as it asked for, K in all at most. Designs whose points have
// seeds of their own would be another mode of this one rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quimeral::lab {

struct ReglaDeSemillas {
  std::uint64_t iPrimera = 0;   // S
  std::uint64_t iReplicas = 1;  // K: every point's runs; under a target, the most
  bool bObjetivo = false;
};

// Point p's seeds: iPrimera + k for k < m, m from iMenos to iMas.
struct SemillasDePunto {
  std::uint64_t iPrimera = 0, iMenos = 0, iMas = 0;
};
SemillasDePunto SemillasDe(const ReglaDeSemillas& r, std::uint64_t p);

// The rule as rows read back state it: what was given (--seed,
// --replicates), the rest from point 0, whose seeds are then the set of
// every point (from its smallest, as many as it has).
struct SemillasPedidas {
  std::optional<std::uint64_t> oPrimera, oReplicas;
  bool bObjetivo = false;
};
ReglaDeSemillas ReglaDelPuntoCero(const SemillasPedidas& o,
                                  const std::vector<std::uint32_t>& piPuntoCero);

// Empty when piLeidas, point p's seeds in the order they were read, are
// its seeds under r; else why not, naming the point and a seed that is
// missing, repeated or not its own. sDeDonde says where the rule came from
// ("those of the rows' first point, point 0").
std::string SemillasAjenas(const ReglaDeSemillas& r, std::uint64_t p,
                           const std::vector<std::uint32_t>& piLeidas, const std::string& sDeDonde);

}  // namespace quimeral::lab
