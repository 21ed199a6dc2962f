// Stage timers for benchmarks. With QUIMERAL_TIEMPOS set in the environment,
// each mark writes the wall time since the one before (or since the timer
// was made) to standard error, which leaves standard output untouched;
// without it a mark does nothing.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace quimeral {

class TiemposDeEtapas {
 public:
  TiemposDeEtapas() : bActivo_(std::getenv("QUIMERAL_TIEMPOS") != nullptr) {}
  void Marcar(const char* sEtapa) {
    if (!bActivo_) return;
    const auto tAhora = std::chrono::steady_clock::now();
    const std::chrono::duration<double, std::milli> tPasado = tAhora - tDesde_;
    std::fprintf(stderr, "quimeral: %-12s %9.3f ms\n", sEtapa, tPasado.count());
    tDesde_ = tAhora;
  }

 private:
  bool bActivo_;
  std::chrono::steady_clock::time_point tDesde_ = std::chrono::steady_clock::now();
};

}  // namespace quimeral
