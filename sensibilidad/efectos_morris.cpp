/*
 * Turns the responses at a Morris design's points into estimates for each key. Complete
 * trajectories are first reduced to a dense table of signed effects, k to a row, and every later
 * step reads that table instead of the responses. The point estimates go through the whole table
 * once; the intervals reread it through resampled lists of row numbers.
 */
#include "sensibilidad/efectos_morris.h"

#include <algorithm>
#include <cmath>

namespace quimeral::sensibilidad {

namespace {

// The elementary effects of the trajectories used, k a trajectory, by key.
std::vector<double> Efectos(const PlanMorris& oPlan, const Respuestas& f) {
  const std::size_t k = oPlan.Claves();
  // Delta = (P / 2) / (P - 1): multiplying by P - 1 and dividing by P / 2
  // keeps an exact change exact.
  const double fNiveles = static_cast<double>(oPlan.Niveles() - 1);
  const double fSalto = static_cast<double>(oPlan.Niveles()) / 2;  // P is even
  std::vector<double> oEfectos;
  for (std::uint64_t r = 0; r < oPlan.Trayectorias(); ++r) {
    const auto pInicio = f.begin() + static_cast<std::ptrdiff_t>(r * oPlan.PuntosPorTrayectoria());
    const auto pFin = pInicio + static_cast<std::ptrdiff_t>(oPlan.PuntosPorTrayectoria());
    // Skipping before the table grows keeps its rows contiguous. Row numbers in the table
    // therefore count the trajectories used and can differ from the plan's r.
    if (!std::all_of(pInicio, pFin, [](const std::optional<double>& v) { return v.has_value(); })) {
      continue;
    }
    const std::size_t iPrimero = oEfectos.size();
    oEfectos.resize(iPrimero + k);
    for (std::size_t m = 1; m <= k; ++m) {
      const double fCambio =
          *pInicio[static_cast<std::ptrdiff_t>(m)] - *pInicio[static_cast<std::ptrdiff_t>(m - 1)];
      // With P = 4, a change of 2 gives 2 * 3 / 2 = 3, the same as dividing by Delta = 2/3.
      const double fEfecto = fCambio * fNiveles / fSalto;
      // Steps come in the order moved but the row is laid out by key. Each key moves once in a
      // trajectory, so the k steps fill the whole row. A downward move has its sign turned, so a
      // positive effect means the response grows with the key.
      oEfectos[iPrimero + oPlan.ClaveDelPaso(r, m)] = oPlan.Sube(r, m) ? fEfecto : -fEfecto;
    }
  }
  return oEfectos;
}

// mu* of key i over the trajectories listed.
double MuEstrella(const std::vector<double>& oEfectos, std::size_t k, std::size_t i,
                  const std::vector<std::uint64_t>& oTrayectorias) {
  double fSuma = 0;
  // A row listed twice counts twice, and the divisor is the length of the list.
  for (const std::uint64_t r : oTrayectorias) fSuma += std::fabs(oEfectos[r * k + i]);
  return fSuma / static_cast<double>(oTrayectorias.size());
}

EfectoMorris Efecto(const std::vector<double>& oEfectos, std::size_t k, std::size_t i,
                    std::uint64_t iUsadas) {
  const double n = static_cast<double>(iUsadas);
  double fSuma = 0;
  double fAbsoluta = 0;
  for (std::uint64_t r = 0; r < iUsadas; ++r) {
    fSuma += oEfectos[r * k + i];
    fAbsoluta += std::fabs(oEfectos[r * k + i]);
  }
  const double fMu = fSuma / n;
  double fCuadrados = 0;
  for (std::uint64_t r = 0; r < iUsadas; ++r) {
    // Deviations are taken from the signed mean, not from mu*. Effects -1 and 3 give mu 1, mu* 2
    // and sigma sqrt(8 / 1). A single row would divide by 0, which the caller's minimum rules out.
    const double d = oEfectos[r * k + i] - fMu;
    fCuadrados += d * d;
  }
  return {fMu, fAbsoluta / n, std::sqrt(fCuadrados / (n - 1)), std::nullopt};
}

}  // namespace

EstimacionMorris EstimarMorris(const PlanMorris& oPlan, const Respuestas& f,
                               std::uint32_t iRemuestras, GeneradorDeDiseno oAzar) {
  const std::size_t k = oPlan.Claves();
  const std::vector<double> oEfectos = Efectos(oPlan, f);
  EstimacionMorris o;
  // Exact, since rows are added whole; k is at least 1 in a plan made by Crear.
  o.iUsadas = oEfectos.size() / k;
  o.iOmitidas = oPlan.Trayectorias() - o.iUsadas;
  if (o.iUsadas < kMinimoDeTrayectorias) {
    o.eCalidad = Calidad::kPocasFilas;
    return o;
  }
  for (std::size_t i = 0; i < k; ++i) o.oClaves.push_back(Efecto(oEfectos, k, i, o.iUsadas));
  if (iRemuestras == 0) return o;

  std::vector<std::vector<double>> oMuestras(k);
  std::vector<std::uint64_t> oTrayectorias(o.iUsadas);
  for (std::uint32_t b = 0; b < iRemuestras; ++b) {
    // One draw serves all the keys, so their intervals rest on the same resamples.
    Remuestrear(oAzar, o.iUsadas, oTrayectorias);
    for (std::size_t i = 0; i < k; ++i) {
      oMuestras[i].push_back(MuEstrella(oEfectos, k, i, oTrayectorias));
    }
  }
  for (std::size_t i = 0; i < k; ++i) o.oClaves[i].oMuEstrella = Percentil95(oMuestras[i]);
  return o;
}

}  // namespace quimeral::sensibilidad
