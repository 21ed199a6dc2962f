// Numbered tasks spread over threads. Each task runs exactly once, on the
// calling thread or on one started for the run, whatever number of threads
// could be started: a thread that cannot be had leaves its share to the
// others. Tasks must not depend on which thread runs them or in what order,
// so that the result never does either. A task that throws stops its thread
// (the others go on with the rest), and once all have returned the first
// exception is thrown to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quimeral {

// The most threads a stage spreads its work over: past that, waking them
// costs more than they add.
inline constexpr std::size_t kTopeDeHilos = 64;

// The cores this process may run on (its affinity), at least 1.
std::uint32_t NucleosDisponibles();

// Runs fTarea(0) .. fTarea(iTareas - 1) on at most iHilos threads, the
// caller's among them, and returns when all are done. iHilos 0 counts as 1.
void EnHilos(std::size_t iTareas, std::uint32_t iHilos,
             const std::function<void(std::size_t)>& fTarea);

// Runs Trabajar on the calling thread and on up to iHilos - 1 threads more,
// and returns when every run has returned. A thread that cannot be started
// is left out, so Trabajar must take its work from something shared (such
// as an atomic counter) until none is left.
void EnHilos(std::size_t iHilos, const std::function<void()>& Trabajar);

}  // namespace quimeral
