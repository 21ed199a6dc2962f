#include "random/azar.h"

namespace quimeral {

namespace {
std::uint32_t iEstadoAzar = 1;
}  // namespace

void srand(std::uint32_t iSemilla) { iEstadoAzar = iSemilla; }

int rand() {
  iEstadoAzar = iEstadoAzar * 214013U + 2531011U;
  return static_cast<int>((iEstadoAzar >> 16) & 0x7FFFU);
}

}  // namespace quimeral
