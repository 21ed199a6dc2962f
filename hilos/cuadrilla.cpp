/*
 * Keeps threads parked on one mutex and wakes them by raising a round number; the caller works on
 * the round too, then closes it and waits until no crew thread is still running the task.
 */
#include "hilos/cuadrilla.h"

namespace quimeral {

Cuadrilla::Cuadrilla(std::size_t iHilos) {
  if (iHilos > 1) oEquipo_.Empezar(iHilos - 1, [this] { Esperar(); });
}

Cuadrilla::~Cuadrilla() {
  {
    const std::lock_guard<std::mutex> oLlave(oCerrojo_);
    bFin_ = true;
  }
  oHayTarea_.notify_all();
  oEquipo_.Unir();
}

void Cuadrilla::Repartir(const std::function<void()>& fTarea) {
  {
    const std::lock_guard<std::mutex> oLlave(oCerrojo_);
    pTarea_ = &fTarea;
    ++iRonda_;
    bAbierta_ = true;
  }
  oHayTarea_.notify_all();
  fTarea();
  std::unique_lock<std::mutex> oLlave(oCerrojo_);
  // Closing under the lock keeps late threads from reading pTarea_, which points at the caller's
  // object and is cleared once iEnMarcha_ is 0.
  bAbierta_ = false;
  oTerminaron_.wait(oLlave, [this] { return iEnMarcha_ == 0; });
  pTarea_ = nullptr;
}

void Cuadrilla::Esperar() {
  std::uint64_t iVista = 0;
  std::unique_lock<std::mutex> oLlave(oCerrojo_);
  for (;;) {
    oHayTarea_.wait(oLlave, [&] { return bFin_ || iRonda_ != iVista; });
    if (bFin_) return;
    iVista = iRonda_;
    if (!bAbierta_) continue;  // too late for this one
    ++iEnMarcha_;
    const std::function<void()>& fTarea = *pTarea_;
    oLlave.unlock();
    fTarea();
    oLlave.lock();
    if (--iEnMarcha_ == 0 && !bAbierta_) oTerminaron_.notify_one();
  }
}

}  // namespace quimeral
