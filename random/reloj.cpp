/*
 * Turns clock readings into the whole seconds a run is seeded with, on the system clock or any
 * other handed in as a Reloj.
 */
#include "random/reloj.h"

#include <chrono>
#include <thread>

namespace quimeral {

namespace {

std::int64_t MilisegundosDelSistema(void* /*pEstado*/) {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void DormirDeVerdad(void* /*pEstado*/, std::int64_t iMilisegundos) {
  std::this_thread::sleep_for(std::chrono::milliseconds(iMilisegundos));
}

}  // namespace

Reloj RelojDelSistema() { return {&MilisegundosDelSistema, &DormirDeVerdad}; }

std::int64_t Segundos(std::int64_t iMilisegundos) {
  std::int64_t s = iMilisegundos / 1000;
  // Division truncates towards zero, so -1500 gives -1 with remainder -500 and goes down to -2,
  // while -2000 stays at -2.
  if (iMilisegundos % 1000 < 0) --s;
  return s;
}

std::int64_t EsperarOtroSegundo(const Reloj& oReloj, std::int64_t tActual) {
  for (;;) {
    const std::int64_t iAhora = oReloj.Milisegundos();
    const std::int64_t t = Segundos(iAhora);
    // Any different second ends the wait, even an earlier one after the clock is set back.
    if (t != tActual) return t;
    // Sleep towards the next second, and at least a little, then look again.
    const std::int64_t iFalta = (t + 1) * 1000 - iAhora;
    oReloj.Dormir(iFalta > 1 ? iFalta : 1);
  }
}

Semilla::Semilla(const Reloj& oReloj, std::optional<std::uint32_t> oDada)
    : oReloj_(oReloj), tInicio_(Segundos(oReloj.Milisegundos())), oDada_(oDada) {}

}  // namespace quimeral
