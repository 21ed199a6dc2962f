// A flag one thread raises once and another awaits, for no longer than it
// chooses: a waiter that must do something else now and then (look at its
// signals) between two looks.
#pragma once

#include <chrono>
#include <condition_variable>

#include "hilos/cerrojo.h"

namespace quimeral {

class Bandera {
 public:
  void Izar() EXCLUDES(oCerrojo_) {
    const Llave oLlave(oCerrojo_);
    bIzada_ = true;
    oCambio_.notify_all();
  }

  // True once the flag is up; false when d passed first.
  bool Esperar(std::chrono::milliseconds d) EXCLUDES(oCerrojo_) {
    const auto tHasta = std::chrono::steady_clock::now() + d;
    Llave oLlave(oCerrojo_);
    while (!bIzada_) {
      if (!oLlave.EsperarHasta(oCambio_, tHasta)) return bIzada_;
    }
    return true;
  }

 private:
  Cerrojo oCerrojo_;
  std::condition_variable oCambio_;
  bool bIzada_ GUARDED_BY(oCerrojo_) = false;
};

}  // namespace quimeral
