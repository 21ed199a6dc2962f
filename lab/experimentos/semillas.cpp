/*
 * Works out which seeds a point must have and says what is wrong with those read.
 * ReglaDelPuntoCero fills in from point 0 what was not given, SemillasDe turns the rule into a
 * first seed and a range of counts, and SemillasAjenas holds a point's seeds to it.
 */
#include "lab/experimentos/semillas.h"

#include <algorithm>

#include "common/traduccion.h"
#include "lab/experimentos/objetivo.h"

namespace quimeral::lab {

SemillasDePunto SemillasDe(const ReglaDeSemillas& r, std::uint64_t /*p: every point alike*/) {
  if (!r.bObjetivo) return {r.iPrimera, r.iReplicas, r.iReplicas};
  // With fewer replicates than the pilot has, the pilot is all of them and both counts are equal.
  return {r.iPrimera, std::min(kPiloto, r.iReplicas), r.iReplicas};
}

ReglaDeSemillas ReglaDelPuntoCero(const SemillasPedidas& o,
                                  const std::vector<std::uint32_t>& piPuntoCero) {
  ReglaDeSemillas r;
  r.bObjetivo = o.bObjetivo;
  const auto pMenor = std::min_element(piPuntoCero.begin(), piPuntoCero.end());
  // When point 0 has no seeds and nothing was given, the rule is seed 0 with 0 replicates.
  r.iPrimera = o.oPrimera.value_or(pMenor == piPuntoCero.end() ? 0 : *pMenor);
  r.iReplicas = o.oReplicas.value_or(piPuntoCero.size());
  return r;
}

namespace {

std::string Describir(const SemillasDePunto& s, const std::string& sDeDonde) {
  const std::uint64_t iUltima = s.iPrimera + s.iMas - 1;
  const std::string d = s.iMenos == s.iMas
                            ? Tr("{0} to {1}", s.iPrimera, iUltima)
                            : Tr("{0} to {1}, the pilot's, and then on up to {2} at most",
                                 s.iPrimera, s.iPrimera + s.iMenos - 1, iUltima);
  return Tr("its seeds are {0}, {1}", d, sDeDonde);
}

}  // namespace

std::string SemillasAjenas(const ReglaDeSemillas& r, std::uint64_t p,
                           const std::vector<std::uint32_t>& piLeidas,
                           const std::string& sDeDonde) {
  const SemillasDePunto s = SemillasDe(r, p);
  std::vector<std::uint32_t> v = piLeidas;
  std::sort(v.begin(), v.end());
  if (const auto d = std::adjacent_find(v.begin(), v.end()); d != v.end()) {
    return Tr("point {0} has seed {1} twice (a shard joined twice)", p, *d);
  }
  // The lower bound is tested first, so the subtraction cannot wrap.
  const auto Ajena = [&s](std::uint64_t x) { return x < s.iPrimera || x - s.iPrimera >= s.iMas; };
  if (const auto a = std::find_if(v.begin(), v.end(), Ajena); a != v.end()) {
    return Tr("point {0} has seed {1}, which is not one of its own ({2})", p, *a,
              Describir(s, sDeDonde));
  }
  // Sorted, without repeats and in range, the seeds can fail only by a gap or by ending early:
  // from 10, the seeds 10, 11, 13 stop at k = 2 and seed 12 is lacking.
  std::uint64_t k = 0;
  while (k < v.size() && v[k] == s.iPrimera + k) ++k;
  if (k < v.size() || k < s.iMenos) {
    return Tr("point {0} lacks seed {1} ({2})", p, s.iPrimera + k, Describir(s, sDeDonde));
  }
  // The pilot's rows come first: a point's aggregate takes them as its pilot.
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(s.iMenos, piLeidas.size()); ++i) {
    // Without a target both counts are equal, so this cannot fire.
    if (piLeidas[i] - s.iPrimera >= s.iMenos) {
      return Tr(
          "point {0} has seed {1} among its first {2} rows, which are the pilot's: sort "
          "the rows by point without moving those of a point (sort -t, -k1,1n -s)",
          p, piLeidas[i], s.iMenos);
    }
  }
  return {};
}

}  // namespace quimeral::lab
