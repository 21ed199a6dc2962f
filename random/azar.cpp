#include "random/azar.h"

namespace quimeral {

namespace {
// One state per thread: the program draws on one thread only, and a sweep
// builds a world on each of several.
thread_local std::uint32_t iEstadoAzar = 1;
}  // namespace

void srand(std::uint32_t iSemilla) { iEstadoAzar = iSemilla; }

int rand() {
  iEstadoAzar = iEstadoAzar * 214013U + 2531011U;
  return static_cast<int>((iEstadoAzar >> 16) & 0x7FFFU);
}

}  // namespace quimeral
