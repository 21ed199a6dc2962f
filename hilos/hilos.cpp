/*
 * Finds how many cores are usable and runs work on a temporary team, with numbered tasks drawn
 * from one atomic counter.
 */
#include "hilos/hilos.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "hilos/equipo.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace quimeral {

std::uint32_t NucleosDisponibles() {
#if defined(__linux__)
  // hardware_concurrency counts the machine's cores, even for a process
  // pinned to one of them.
  cpu_set_t oNucleos;
  if (sched_getaffinity(0, sizeof oNucleos, &oNucleos) == 0) {
    return static_cast<std::uint32_t>(std::max(CPU_COUNT(&oNucleos), 1));
  }
#endif
  return std::max(std::thread::hardware_concurrency(), 1U);
}

void EnHilos(std::size_t iTareas, std::uint32_t iHilos,
             const std::function<void(std::size_t)>& fTarea) {
  std::atomic<std::size_t> iSiguiente{0};
  const auto Trabajar = [&] {
    // Each index goes to one thread, and a thread stops at its first index past the end: 3 tasks
    // on 2 threads leave the counter at 5.
    for (std::size_t k = iSiguiente.fetch_add(1); k < iTareas; k = iSiguiente.fetch_add(1)) {
      fTarea(k);
    }
  };
  const std::size_t iUsados = std::min<std::size_t>(std::max(iHilos, 1U), iTareas);
  EnHilos(std::max<std::size_t>(iUsados, 1), Trabajar);
}

void EnHilos(std::size_t iHilos, const std::function<void()>& Trabajar) {
  Equipo oEquipo;
  if (iHilos > 1) oEquipo.Empezar(iHilos - 1, Trabajar);
  // Correr holds back an exception from the caller's own run, so the threads are joined before it
  // leaves.
  oEquipo.Correr(Trabajar);
  oEquipo.Unir();
}

}  // namespace quimeral
