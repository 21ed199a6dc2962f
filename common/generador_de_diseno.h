// The generator of whatever a design draws (a sample's strata, a Sobol'
// sequence's shift, Morris's starts, the bootstrap's resamples), the same on
// every machine: SplitMix64 (the state moves by 0x9E3779B97F4A7C15 and is
// mixed by two multiply-xorshift rounds), started at the --design-seed;
// Menor(n) draws uniformly from [0, n) by rejecting the draws of the top
// incomplete block.
#pragma once

#include <cstdint>

namespace quimeral {

class GeneradorDeDiseno {
 public:
  explicit GeneradorDeDiseno(std::uint64_t iSemilla) : iEstado_(iSemilla) {}
  std::uint64_t Siguiente();
  std::uint64_t Menor(std::uint64_t n);

  // A generator of its own for stream iFlujo of the seed: its state is the
  // first draw of a generator started at the seed mixed with the stream, so
  // streams do not run along each other as nearby states would.
  static GeneradorDeDiseno Flujo(std::uint64_t iSemilla, std::uint64_t iFlujo);

 private:
  std::uint64_t iEstado_;
};

}  // namespace quimeral
