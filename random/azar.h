// The system's own random source: one linear congruential generator for the
// whole process. Every draw of a world comes from it, in a fixed order, so
// one seed and one set of settings always give the same world.
//
// A stage whose draws are a fixed number per entity can also draw away from
// the process generator: Saltar gives the state any later draw starts from,
// and a Corriente started there draws exactly what the generator would.
#pragma once

#include <cstdint>

namespace quimeral {

// The generator's rule: state * kMultiplicadorAzar + kIncrementoAzar modulo
// 2^32, and a draw is bits 16 to 30 of the new state.
inline constexpr std::uint32_t kMultiplicadorAzar = 214013U;
inline constexpr std::uint32_t kIncrementoAzar = 2531011U;
// Every draw is below this.
inline constexpr std::uint32_t kTopeAzar = 32768U;

// Sets the generator's state.
void srand(std::uint32_t iSemilla);

// The next number, from 0 to 32767.
int rand();

// The next number as unsigned, for unsigned remainders.
inline std::uint32_t Azar() { return static_cast<std::uint32_t>(rand()); }

// The generator's state: srand(EstadoAzar()) changes nothing.
std::uint32_t EstadoAzar();

// The state n draws after iEstado, in O(log n) steps. n counts modulo 2^32,
// the generator's period.
std::uint32_t Saltar(std::uint32_t iEstado, std::uint64_t n);

// The generator's rule over a state of its own, for draws made on any thread.
struct Corriente {
  std::uint32_t iEstado;

  std::uint32_t Siguiente() {
    iEstado = iEstado * kMultiplicadorAzar + kIncrementoAzar;
    return (iEstado >> 16) & (kTopeAzar - 1);
  }
};

// The remainder of a draw by a divisor fixed in advance, without a division:
// with m = ceil(2^47 / d), n * m / 2^47 = n / d + n * (m * d - 2^47) / (d * 2^47),
// and the last term stays below 1 / d for every n below 2^15 and every d
// below 2^32, so its floor is the quotient.
class RestoDeAzar {
 public:
  // A divisor of 0 makes a remainder that must not be asked for.
  explicit RestoDeAzar(std::uint32_t iDivisor)
      : iDivisor_(iDivisor),
        iInverso_(iDivisor == 0 ? 0 : ((std::uint64_t{1} << kBits) + iDivisor - 1) / iDivisor) {}

  // n must be a draw (below kTopeAzar).
  std::uint32_t operator()(std::uint32_t n) const {
    const std::uint64_t q = (std::uint64_t{n} * iInverso_) >> kBits;
    return n - static_cast<std::uint32_t>(q * iDivisor_);
  }

 private:
  static constexpr int kBits = 47;
  std::uint64_t iDivisor_;
  std::uint64_t iInverso_;
};

}  // namespace quimeral
