// Jobs 0 .. n-1, each made on one of up to iHilos threads and handed in
// their order to the calling thread, with only a window of them held at
// once: the one loop a sweep's seeds and an experiment's runs go through.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "hilos/equipo.h"
#include "hilos/ventana.h"

namespace quimeral {

// fHacer(i) makes job i's T on a thread; fTomar(i, t) takes it on the
// calling thread and returns false to stop the rest. A job or a taker that
// throws stops the rest too, and the exception comes out of here. False when not
// one thread could be started for a job.
template <typename T, typename FHacer, typename FTomar>
[[nodiscard]] bool HacerEnOrden(std::uint64_t n, std::size_t iHilos, const FHacer& fHacer,
                                const FTomar& fTomar) {
  iHilos = std::clamp<std::uint64_t>(iHilos, 1, std::max<std::uint64_t>(n, 1));
  // A thread may run only so far ahead of the job being taken.
  VentanaOrdenada<T> oHechos(4 * iHilos);
  std::atomic<std::uint64_t> iSiguiente{0};
  Equipo oEquipo;
  const std::size_t iEmpezados = oEquipo.Empezar(iHilos, [&] {
    // No job would ever take a thrown one's place: the rest stop.
    try {
      for (std::uint64_t i; !oHechos.Parado() && (i = iSiguiente++) < n;) {
        if (!oHechos.Poner(i, fHacer(i))) return;
      }
    } catch (...) {
      oHechos.Parar();
      throw;
    }
  });
  if (iEmpezados == 0 && n > 0) return false;
  try {
    for (std::uint64_t i = 0; i < n; ++i) {
      std::optional<T> o = oHechos.Tomar();
      if (!o) break;  // a thread threw: Unir carries it on
      if (!fTomar(i, *o)) break;
    }
  } catch (...) {
    // The threads wait on a full window that nobody takes from any more:
    // stopped, ~Equipo can join them (dropping what they threw).
    oHechos.Parar();
    throw;
  }
  oHechos.Parar();
  oEquipo.Unir();
  return true;
}

}  // namespace quimeral
