#include "lab/experimentos/estadistica.h"

#include <boost/math/distributions/students_t.hpp>
#include <algorithm>
#include <cmath>

namespace quimeral::lab {

Intervalo Wilson(std::uint64_t iExitos, std::uint64_t iPruebas) {
  const double n = static_cast<double>(iPruebas);
  const double p = static_cast<double>(iExitos) / n;
  const double z2 = kZ95 * kZ95;
  const double fDenominador = 1 + z2 / n;
  const double fCentro = (p + z2 / (2 * n)) / fDenominador;
  const double fMitad = kZ95 / fDenominador * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  // At k = 0 and k = n one bound is exactly the share; rounding of the
  // centre and the half width must not leave it a hair off (3e-18 for 0),
  // nor carry either bound past the share or past [0, 1].
  const double fBajo = iExitos == 0 ? 0.0 : std::clamp(fCentro - fMitad, 0.0, p);
  const double fAlto = iExitos == iPruebas ? 1.0 : std::clamp(fCentro + fMitad, p, 1.0);
  return {fBajo, fAlto};
}

double CuantilT975(std::uint64_t iGrados) {
  const boost::math::students_t oT(static_cast<double>(iGrados));
  return boost::math::quantile(oT, 0.975);
}

double Media(Suma128 iSuma, std::uint64_t n) {
  // One correctly rounded division while both are exact as doubles; past
  // that, the whole part exactly and then the remainder.
  constexpr std::uint64_t kExacto = std::uint64_t{1} << 53;
  if (iSuma < kExacto && n < kExacto) return static_cast<double>(iSuma) / static_cast<double>(n);
  const Suma128 q = iSuma / n;
  const std::uint64_t r = static_cast<std::uint64_t>(iSuma % n);
  return static_cast<double>(q) + static_cast<double>(r) / static_cast<double>(n);
}

std::optional<double> Momentos::Media() const {
  if (n_ == 0) return std::nullopt;
  return lab::Media(iSuma_, n_);
}

std::optional<double> Momentos::Desviacion() const {
  if (n_ < 2) return std::nullopt;
  // With q = floor(mean) and r the remainder, the sum of squares about q is
  // the exact integer S - 2qT + nq^2 (it cannot be negative, so unsigned
  // wrap-around gives it); about the mean it is that less r^2/n, a
  // subtraction that loses nothing, since it is large only when r^2/n is
  // small beside it.
  const Suma128 q = iSuma_ / n_;
  const std::uint64_t r = static_cast<std::uint64_t>(iSuma_ % n_);
  const Suma128 iAlrededorDeQ = iCuadrados_ - 2 * q * iSuma_ + Suma128{n_} * q * q;
  const double fCuadrados = static_cast<double>(iAlrededorDeQ) -
                            static_cast<double>(Suma128{r} * r) / static_cast<double>(n_);
  return std::sqrt(std::max(0.0, fCuadrados) / static_cast<double>(n_ - 1));
}

std::optional<Intervalo> Momentos::IntervaloT() const {
  const std::optional<double> oSd = Desviacion();
  if (!oSd) return std::nullopt;
  const double m = *Media();
  const double h = CuantilT975(n_ - 1) * *oSd / std::sqrt(static_cast<double>(n_));
  return Intervalo{m - h, m + h};
}

}  // namespace quimeral::lab
