// A crew of threads kept for work handed out again and again, so each round
// costs a wake-up rather than starting threads.
//
// Repartir runs one task on the caller and, at the same time, on every
// thread of the crew that takes it up before the caller has finished it;
// it returns when all of those have finished. A thread that is late (on a
// busy machine it may not run for a while), or was never started, is left
// out: the task must get its work done by whichever threads run it.
// Repartir is called from one thread at a time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "hilos/cerrojo.h"
#include "hilos/equipo.h"

namespace quimeral {

class Cuadrilla {
 public:
  // Starts up to iHilos - 1 threads: the caller of Repartir is the last one.
  explicit Cuadrilla(std::size_t iHilos);
  ~Cuadrilla();

  Cuadrilla(const Cuadrilla&) = delete;
  Cuadrilla& operator=(const Cuadrilla&) = delete;

  // Threads that run each task, the caller included.
  std::size_t Hilos() const { return oEquipo_.Hilos() + 1; }

  void Repartir(const std::function<void()>& fTarea) EXCLUDES(oCerrojo_);

 private:
  void Esperar() EXCLUDES(oCerrojo_);

  Cerrojo oCerrojo_;
  std::condition_variable oHayTarea_;
  std::condition_variable oTerminaron_;
  const std::function<void()>* pTarea_ GUARDED_BY(oCerrojo_) = nullptr;
  std::uint64_t iRonda_ GUARDED_BY(oCerrojo_) = 0;
  // The task of this round may still be taken up.
  bool bAbierta_ GUARDED_BY(oCerrojo_) = false;
  std::size_t iEnMarcha_ GUARDED_BY(oCerrojo_) = 0;  // crew threads running it
  bool bFin_ GUARDED_BY(oCerrojo_) = false;
  Equipo oEquipo_;  // last, so that its threads end before the rest goes
};

}  // namespace quimeral
