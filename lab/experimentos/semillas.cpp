#include "lab/experimentos/semillas.h"

#include <algorithm>

#include "lab/experimentos/objetivo.h"

namespace quimeral::lab {

SemillasDePunto SemillasDe(const ReglaDeSemillas& r, std::uint64_t /*p: every point alike*/) {
  if (!r.bObjetivo) return {r.iPrimera, r.iReplicas, r.iReplicas};
  return {r.iPrimera, std::min(kPiloto, r.iReplicas), r.iReplicas};
}

ReglaDeSemillas ReglaDelPuntoCero(const SemillasPedidas& o,
                                  const std::vector<std::uint32_t>& piPuntoCero) {
  ReglaDeSemillas r;
  r.bObjetivo = o.bObjetivo;
  const auto pMenor = std::min_element(piPuntoCero.begin(), piPuntoCero.end());
  r.iPrimera = o.oPrimera.value_or(pMenor == piPuntoCero.end() ? 0 : *pMenor);
  r.iReplicas = o.oReplicas.value_or(piPuntoCero.size());
  return r;
}

namespace {

std::string Describir(const SemillasDePunto& s, const std::string& sDeDonde) {
  const std::string sUltima = std::to_string(s.iPrimera + s.iMas - 1);
  std::string d = std::to_string(s.iPrimera) + " a ";
  if (s.iMenos == s.iMas) {
    d += sUltima;
  } else {
    d += std::to_string(s.iPrimera + s.iMenos - 1) + ", las del piloto, y luego seguidas hasta " +
         sUltima + " a lo sumo";
  }
  return "sus semillas son " + d + ", " + sDeDonde;
}

}  // namespace

std::string SemillasAjenas(const ReglaDeSemillas& r, std::uint64_t p,
                           const std::vector<std::uint32_t>& piLeidas,
                           const std::string& sDeDonde) {
  const SemillasDePunto s = SemillasDe(r, p);
  const std::string sPunto = "el punto " + std::to_string(p);
  std::vector<std::uint32_t> v = piLeidas;
  std::sort(v.begin(), v.end());
  if (const auto d = std::adjacent_find(v.begin(), v.end()); d != v.end()) {
    return sPunto + " tiene la semilla " + std::to_string(*d) +
           " dos veces (un fragmento unido dos veces)";
  }
  const auto Ajena = [&s](std::uint64_t x) { return x < s.iPrimera || x - s.iPrimera >= s.iMas; };
  if (const auto a = std::find_if(v.begin(), v.end(), Ajena); a != v.end()) {
    return sPunto + " tiene la semilla " + std::to_string(*a) + ", que no es de las suyas (" +
           Describir(s, sDeDonde) + ")";
  }
  std::uint64_t k = 0;
  while (k < v.size() && v[k] == s.iPrimera + k) ++k;
  if (k < v.size() || k < s.iMenos) {
    return "al " + sPunto.substr(3) + " le falta la semilla " + std::to_string(s.iPrimera + k) +
           " (" + Describir(s, sDeDonde) + ")";
  }
  // The pilot's rows come first: a point's aggregate takes them as its pilot.
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(s.iMenos, piLeidas.size()); ++i) {
    if (piLeidas[i] - s.iPrimera >= s.iMenos) {
      return sPunto + " tiene la semilla " + std::to_string(piLeidas[i]) + " entre sus primeras " +
             std::to_string(s.iMenos) +
             " filas, que son las del piloto: ordene las filas por punto sin mover las de un "
             "punto (sort -t, -k1,1n -s)";
    }
  }
  return {};
}

}  // namespace quimeral::lab
