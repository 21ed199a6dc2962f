// The statistics of an experiment's points, worked out from exact integer
// sums, so that they do not depend on the order in which runs were added:
// the rows of a sharded experiment, merged in any order, give the same
// aggregate as the experiment run whole.
#pragma once

#include <cstdint>
#include <optional>

namespace quimeral::lab {

// Sums of up to 2^32 values below 2^48, and of their squares.
__extension__ typedef unsigned __int128 Suma128;

// z of the two-sided 95 % normal interval.
inline constexpr double kZ95 = 1.959963984540054;

struct Intervalo {
  double fBajo, fAlto;
};

// The Wilson score 95 % interval of a share of iExitos in iPruebas > 0:
// 0 of n gives exactly 0 as its low bound, n of n exactly 1 as its high one,
// and the share k / n (as a double) always lies within.
Intervalo Wilson(std::uint64_t iExitos, std::uint64_t iPruebas);

// t(0.975, iGrados): the quantile of Student's t with iGrados > 0 degrees of
// freedom that leaves 2.5 % above it.
double CuantilT975(std::uint64_t iGrados);

// The mean of n > 0 integers summing to iSuma, rounded once.
double Media(Suma128 iSuma, std::uint64_t n);

// Count, sum and sum of squares of integer values: their mean, sample
// standard deviation and 95 % t interval of the mean.
class Momentos {
 public:
  void Anotar(std::uint64_t x) {
    ++n_;
    iSuma_ += x;
    iCuadrados_ += Suma128{x} * x;
  }
  std::uint64_t Cuantos() const { return n_; }
  std::optional<double> Media() const;
  // Needs two values or more.
  std::optional<double> Desviacion() const;
  std::optional<Intervalo> IntervaloT() const;

 private:
  std::uint64_t n_ = 0;
  Suma128 iSuma_ = 0;
  Suma128 iCuadrados_ = 0;
};

}  // namespace quimeral::lab
