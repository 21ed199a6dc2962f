/*
 * Reduces each run to counts by line and rebuilds a point's survival curve from their sums.
 * MuertesDe condenses a run's fates, Anotar adds them to the point's ordered maps, and Compartidos
 * and Escribir walk those maps once, taking runs and organisms away as the line advances.
 */
#include "lab/experimentos/curvas.h"

#include <algorithm>
#include <string>

#include "lab/experimentos/estadistica.h"
#include "lab/experimentos/filas.h"

namespace quimeral::lab {

Muertes MuertesDe(const Destinos& oDestinos) {
  std::vector<std::uint64_t> oLineas;
  for (const Destino& d : oDestinos.Todos()) {
    if (d.iUltimaLinea != kNunca) oLineas.push_back(d.iUltimaLinea);
  }
  // Sorting puts equal lines together, so one pass counts them: 7, 3, 7 becomes (3, 1), (7, 2).
  std::sort(oLineas.begin(), oLineas.end());
  Muertes o;
  for (const std::uint64_t k : oLineas) {
    if (o.empty() || o.back().first != k) o.emplace_back(k, 0);
    ++o.back().second;
  }
  return o;
}

void Curvas::Anotar(const Figuras& f, const Muertes& oMuertes) {
  ++iCorridas_;
  iVivos_ += f.iArmados;
  for (const auto& [k, n] : oMuertes) oMuertes_[k] += n;
  if (f.oFinal) ++oFinales_[*f.oFinal];
  iUltima_ = std::max(iUltima_, f.oFinal ? *f.oFinal : f.oEstable.value_or(0));
}

std::vector<double> Curvas::Compartidos(const std::vector<std::uint64_t>& piLineas) const {
  std::vector<double> o;
  std::uint64_t iConVida = iCorridas_;
  auto it = oFinales_.begin();
  for (const std::uint64_t k : piLineas) {
    for (; it != oFinales_.end() && it->first <= k; ++it) iConVida -= it->second;
    o.push_back(static_cast<double>(iConVida) /
                static_cast<double>(std::max<std::uint64_t>(iCorridas_, 1)));
  }
  return o;
}

// Needs at least one noted run, since both columns divide by iCorridas_. Organisms that never die
// are in iVivos_ but not in oMuertes_, so they stay in alive_mean to the last row.
void Curvas::Escribir(std::uint64_t iPunto, std::uint64_t iHasta,
                      const std::function<void(std::string_view)>& oEscribir) const {
  const std::string sPunto = std::to_string(iPunto) + ",";
  std::uint64_t iVivos = iVivos_;
  std::uint64_t iConVida = iCorridas_;
  auto itMuerte = oMuertes_.begin();
  auto itFinal = oFinales_.begin();
  std::string s;
  for (std::uint64_t k = 0;; ++k) {
    // Runs that end on line k list nobody there.
    for (; itFinal != oFinales_.end() && itFinal->first <= k; ++itFinal)
      iConVida -= itFinal->second;
    s += sPunto;
    s += std::to_string(k);
    s += ',';
    AgregarDecimal(s, static_cast<double>(iConVida) / static_cast<double>(iCorridas_));
    s += ',';
    AgregarDecimal(s, Media(iVivos, iCorridas_));
    s += '\n';
    if (s.size() >= 1 << 16) {
      oEscribir(s);
      s.clear();
    }
    // Tested after the row, so the row of iHasta itself is written.
    if (k == iHasta) break;
    // Organisms whose last line is k are gone from line k + 1.
    for (; itMuerte != oMuertes_.end() && itMuerte->first <= k; ++itMuerte)
      iVivos -= itMuerte->second;
  }
  oEscribir(s);
}

}  // namespace quimeral::lab
