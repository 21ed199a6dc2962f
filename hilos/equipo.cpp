/*
 * Threads run their work through Correr, which keeps the first exception in pError_ under the
 * lock. Unir joins them all before it rethrows, and leaves the object empty for another Empezar.
 * The destructor just joins.
 */
#include "hilos/equipo.h"

#include <memory>
#include <utility>

namespace quimeral {

Equipo::~Equipo() {
  for (std::thread& oHilo : oHilos_) {
    if (oHilo.joinable()) oHilo.join();
  }
}

std::size_t Equipo::Empezar(std::size_t iHilos, std::function<void()> fTrabajo) {
  std::size_t iEmpezados = 0;
  try {
    // Held by pointer, the function keeps its address when a later Empezar grows oTrabajos_ while
    // threads run it.
    oTrabajos_.push_back(std::make_unique<std::function<void()>>(std::move(fTrabajo)));
    const std::function<void()>* pTrabajo = oTrabajos_.back().get();
    if (oHilos_.capacity() < oHilos_.size() + iHilos) oHilos_.reserve(oHilos_.size() + iHilos);
    for (; iEmpezados < iHilos; ++iEmpezados) {
      oHilos_.emplace_back([this, pTrabajo] { Correr(*pTrabajo); });
    }
  } catch (const std::exception&) {  // no thread, or no room for one
  }
  return iEmpezados;
}

void Equipo::Correr(const std::function<void()>& f) {
  try {
    f();
  } catch (...) {
    const Llave oLlave(oCerrojo_);
    if (!pError_) pError_ = std::current_exception();
  }
}

void Equipo::Unir() {
  for (std::thread& oHilo : oHilos_) {
    if (oHilo.joinable()) oHilo.join();
  }
  oHilos_.clear();
  // Freed only after the joins, since running threads call through pointers to these functions.
  oTrabajos_.clear();
  std::exception_ptr p;
  {
    const Llave oLlave(oCerrojo_);
    p = std::exchange(pError_, nullptr);
  }
  if (p) std::rethrow_exception(p);
}

}  // namespace quimeral
