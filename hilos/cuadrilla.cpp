/*
 * A round is published under the lock as a new iRonda_ with bAbierta_ set, and the caller runs the
 * task too. Crew threads sleep in Esperar and count themselves in iEnMarcha_ while they run it.
 * The caller then closes the round and waits for that count to reach 0.
 */
#include "hilos/cuadrilla.h"

namespace quimeral {

Cuadrilla::Cuadrilla(std::size_t iHilos) {
  if (iHilos > 1) oEquipo_.Empezar(iHilos - 1, [this] { Esperar(); });
}

Cuadrilla::~Cuadrilla() {
  {
    const Llave oLlave(oCerrojo_);
    bFin_ = true;
  }
  oHayTarea_.notify_all();
  oEquipo_.Unir();
}

void Cuadrilla::Repartir(const std::function<void()>& fTarea) {
  {
    const Llave oLlave(oCerrojo_);
    pTarea_ = &fTarea;
    ++iRonda_;
    bAbierta_ = true;
  }
  oHayTarea_.notify_all();
  fTarea();
  Llave oLlave(oCerrojo_);
  // Closing comes before the wait, so that a late thread cannot follow pTarea_ after Repartir has
  // returned.
  bAbierta_ = false;
  while (iEnMarcha_ != 0) oLlave.Esperar(oTerminaron_);
  pTarea_ = nullptr;
}

void Cuadrilla::Esperar() {
  std::uint64_t iVista = 0;
  Llave oLlave(oCerrojo_);
  for (;;) {
    while (!bFin_ && iRonda_ == iVista) oLlave.Esperar(oHayTarea_);
    if (bFin_) return;
    iVista = iRonda_;
    if (!bAbierta_) continue;  // too late for this one
    ++iEnMarcha_;
    const std::function<void()>& fTarea = *pTarea_;
    {
      const Suelta oSuelta(oCerrojo_);
      fTarea();
    }
    if (--iEnMarcha_ == 0 && !bAbierta_) oTerminaron_.notify_one();
  }
}

}  // namespace quimeral
