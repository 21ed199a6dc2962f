/*
 * Draws bootstrap resamples as index lists and turns the statistics computed from them into an
 * interval, sorting once so that both quantiles read the same ordered values.
 */
#include "sensibilidad/remuestreo.h"

#include <algorithm>
#include <cmath>

namespace quimeral::sensibilidad {

namespace {

double Cuantil(const std::vector<double>& oOrdenados, double q) {
  // With 1000 values and q = 0.025 the rank is 24.975, so the result lies 0.975 of the way from
  // value 24 to value 25.
  const double fRango = q * static_cast<double>(oOrdenados.size() - 1);
  const std::size_t i = static_cast<std::size_t>(std::floor(fRango));
  if (i + 1 >= oOrdenados.size()) return oOrdenados.back();
  const double fResto = fRango - static_cast<double>(i);
  return oOrdenados[i] + fResto * (oOrdenados[i + 1] - oOrdenados[i]);
}

}  // namespace

Intervalo Percentil95(std::vector<double>& oValores) {
  std::sort(oValores.begin(), oValores.end());
  return {Cuantil(oValores, 0.025), Cuantil(oValores, 0.975)};
}

void Remuestrear(GeneradorDeDiseno& oAzar, std::uint64_t iDe,
                 std::vector<std::uint64_t>& oIndices) {
  for (std::uint64_t& i : oIndices) i = oAzar.Menor(iDe);
}

}  // namespace quimeral::sensibilidad
