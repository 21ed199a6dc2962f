#include "random/azar.h"

namespace quimeral {

namespace {
// One generator per thread: the program draws on one thread only, and a
// sweep builds a world on each of several.
thread_local Corriente oAzar{1};
}  // namespace

void srand(std::uint32_t iSemilla) { oAzar.iEstado = iSemilla; }

int rand() { return static_cast<int>(oAzar.Siguiente()); }

std::uint32_t EstadoAzar() { return oAzar.iEstado; }

std::uint32_t Saltar(std::uint32_t iEstado, std::uint64_t n) {
  // One draw is the affine map s -> a * s + c; n draws are its n-th power,
  // again affine, built from the squares of the map by the bits of n.
  std::uint32_t a = kMultiplicadorAzar;
  std::uint32_t c = kIncrementoAzar;
  std::uint32_t iA = 1;  // the map so far: s -> iA * s + iC
  std::uint32_t iC = 0;
  for (n &= 0xFFFFFFFFU; n != 0; n >>= 1) {
    if ((n & 1U) != 0) {
      iA *= a;
      iC = iC * a + c;
    }
    c = c * a + c;
    a *= a;
  }
  return iA * iEstado + iC;
}

}  // namespace quimeral
