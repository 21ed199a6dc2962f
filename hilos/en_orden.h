// Jobs 0 .. n-1, made in blocks of consecutive jobs on up to iHilos threads
// and handed in their order, a block at a time, to the calling thread, with
// only a window of blocks held at once: the one loop a sweep's seeds and an
// experiment's runs go through.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "hilos/bloques.h"
#include "hilos/equipo.h"
#include "hilos/ventana.h"

namespace quimeral {

// fHacer(i) makes job i's T on a thread; fTomar(iDesde, oHechos) takes the
// T of jobs iDesde .. iDesde + oHechos.size() - 1 on the calling thread and
// returns false to stop the rest. Blocks are sized by their jobs' pace
// (hilos/bloques.h), or hold iPorBloque jobs when that is not 0. A job or a
// taker that throws stops the rest too, and the exception comes out of
// here; the block of a job that threw is never taken. False when not one
// thread could be started for a job.
template <typename T, typename FHacer, typename FTomar>
[[nodiscard]] bool HacerEnOrden(std::uint64_t n, std::size_t iHilos, const FHacer& fHacer,
                                const FTomar& fTomar, std::uint64_t iPorBloque = 0) {
  iHilos = std::clamp<std::uint64_t>(iHilos, 1, std::max<std::uint64_t>(n, 1));
  // A thread may run only so far ahead of the block being taken.
  VentanaOrdenada<std::vector<T>> oHechos(4 * iHilos);
  RepartoEnBloques oReparto(n, iHilos, iPorBloque);
  Equipo oEquipo;
  const std::size_t iEmpezados = oEquipo.Empezar(iHilos, [&] {
    using Reloj = std::chrono::steady_clock;
    std::uint64_t iPrevio = 0;
    std::chrono::nanoseconds tPorTrabajo{0};
    // No job would ever take a thrown one's place: the rest stop.
    try {
      for (std::optional<Bloque> b;
           !oHechos.Parado() && (b = oReparto.Siguiente(iPrevio, tPorTrabajo));) {
        std::vector<T> oBloque;
        oBloque.reserve(b->iHasta - b->iDesde);
        const Reloj::time_point t0 = Reloj::now();
        for (std::uint64_t i = b->iDesde; i < b->iHasta; ++i) {
          if (oHechos.Parado()) return;  // a block cut short is never put
          oBloque.push_back(fHacer(i));
        }
        iPrevio = oBloque.size();
        tPorTrabajo = (Reloj::now() - t0) / iPrevio;
        if (!oHechos.Poner(b->iNumero, std::move(oBloque))) return;
      }
    } catch (...) {
      oHechos.Parar();
      throw;
    }
  });
  if (iEmpezados == 0 && n > 0) return false;
  try {
    for (std::uint64_t iDesde = 0; iDesde < n;) {
      std::optional<std::vector<T>> o = oHechos.Tomar();
      if (!o) break;  // a thread threw: Unir carries it on
      if (!fTomar(iDesde, static_cast<const std::vector<T>&>(*o))) break;
      iDesde += o->size();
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
