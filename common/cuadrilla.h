// A crew of threads kept for work handed out again and again, so each round
// costs a wake-up rather than starting threads.
//
// Repartir runs one task on every thread of the crew and on the caller at
// once, and returns when all have finished it. The crew may have fewer
// threads than asked for (none, even): whatever cannot be started is left
// out, and the task must then get its work done by those that run it.
// Repartir is called from one thread at a time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quimeral {

class Cuadrilla {
 public:
  // Starts up to iHilos - 1 threads: the caller of Repartir is the last one.
  explicit Cuadrilla(std::size_t iHilos);
  ~Cuadrilla();

  Cuadrilla(const Cuadrilla&) = delete;
  Cuadrilla& operator=(const Cuadrilla&) = delete;

  // Threads that run each task, the caller included.
  std::size_t Hilos() const { return oHilos_.size() + 1; }

  void Repartir(const std::function<void()>& fTarea);

 private:
  void Esperar();

  std::mutex oCerrojo_;
  std::condition_variable oHayTarea_;
  std::condition_variable oTerminaron_;
  const std::function<void()>* pTarea_ = nullptr;
  std::uint64_t iRonda_ = 0;
  std::size_t iPendientes_ = 0;
  bool bFin_ = false;
  std::vector<std::thread> oHilos_;
};

}  // namespace quimeral
