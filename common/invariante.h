// Invariants stated in the code where they must hold. Debug, sanitizer and
// fuzz builds check them as the program runs (QUIMERAL_INVARIANTES is then
// defined) and stop at the first one broken, naming it; release builds do
// not evaluate them at all, so they cost nothing there.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace quimeral {

[[noreturn]] inline void InvarianteRota(const char* sCondicion, const char* sPorQue,
                                        const char* sArchivo, int iLinea) {
  std::fprintf(stderr, "quimeral: %s:%d: invariant broken: %s (%s)\n", sArchivo, iLinea, sPorQue,
               sCondicion);
  std::abort();
}

}  // namespace quimeral

#if defined(QUIMERAL_INVARIANTES)
#define QUIMERAL_INVARIANTE(bCondicion, sPorQue) \
  ((bCondicion) ? static_cast<void>(0)           \
                : ::quimeral::InvarianteRota(#bCondicion, sPorQue, __FILE__, __LINE__))
#else
// Not evaluated, but still compiled: a condition that stops building is seen
// in every build, and its names count as used.
#define QUIMERAL_INVARIANTE(bCondicion, sPorQue) static_cast<void>(sizeof(!(bCondicion)))
#endif
