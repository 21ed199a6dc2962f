// What the tests of an experiment's figures share: plain computations to
// check them against, and rows of runs made in one line.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lab/experimentos/filas.h"

namespace quimeral::lab::prueba_filas {

// Mean and sample sd the plain way, two passes in long double.
inline std::pair<double, double> Llano(const std::vector<std::uint64_t>& v) {
  long double m = 0;
  for (const auto x : v) m += x;
  m /= v.size();
  long double q = 0;
  for (const auto x : v) q += (x - m) * (x - m);
  return {static_cast<double>(m), static_cast<double>(std::sqrt(q / (v.size() - 1)))};
}

// The figures of a run that has only its seed (refused, or out of memory).
inline Figuras SoloSemilla(std::uint32_t iSemilla) {
  Figuras f;
  f.iSemilla = iSemilla;
  return f;
}

// A run that went well at point 2, whose keys have the values 5 and -1.
inline FilaDeCorrida Bien(std::uint32_t iSemilla, std::uint64_t iArmados, std::uint64_t iInmortales,
                          std::optional<std::uint64_t> oFinal,
                          std::optional<std::uint64_t> oEstable,
                          std::optional<std::uint64_t> oVida) {
  return {2,
          {5, -1},
          Estado::kTerminado,
          Figuras{iSemilla, iArmados, iInmortales, oFinal, oEstable, oVida}};
}

// A figure as the rows write it.
inline std::string Decimal(double f) {
  std::string s;
  AgregarDecimal(s, f);
  return s;
}

}  // namespace quimeral::lab::prueba_filas
