// The clock seam: the world reads the time and sleeps only through a Reloj,
// so tests can drive seeding with a scripted clock. A clock with a state of
// its own (a script, a count of readings) passes it in pEstado, which both
// functions get back; the state must outlive every copy of the Reloj.
#pragma once

#include <cstdint>
#include <optional>

namespace quimeral {

struct Reloj {
  std::int64_t (*pMilisegundos)(void* pEstado);
  void (*pDormir)(void* pEstado, std::int64_t iMilisegundos);
  void* pEstado = nullptr;

  // Milliseconds since 1970-01-01 00:00 UTC.
  std::int64_t Milisegundos() const { return pMilisegundos(pEstado); }
  // Sleeps for about the given number of milliseconds.
  void Dormir(std::int64_t iMilisegundos) const { pDormir(pEstado, iMilisegundos); }
};

// The system clock and a real sleep.
Reloj RelojDelSistema();

// Whole seconds of a reading in milliseconds, rounded down.
std::int64_t Segundos(std::int64_t iMilisegundos);

// Waits, without spinning, for the clock to read a second other than
// `tActual`, and returns that reading in whole seconds.
std::int64_t EsperarOtroSegundo(const Reloj& oReloj, std::int64_t tActual);

// The seed of a run: the one given, or the first second after the one the
// run started in. Made where the run starts, it reads the clock there, once;
// Elegir, when the world is seeded, waits for the next second.
class Semilla {
 public:
  Semilla(const Reloj& oReloj, std::optional<std::uint32_t> oDada);
  // A given seed, with no clock to read.
  explicit Semilla(std::uint32_t iDada) : oDada_(iDada) {}

  // The second the run started in (0 with no clock).
  std::int64_t Inicio() const { return tInicio_; }
  std::int64_t Elegir() const {
    return oDada_ ? std::int64_t{*oDada_} : EsperarOtroSegundo(oReloj_, tInicio_);
  }

 private:
  Reloj oReloj_{};
  std::int64_t tInicio_ = 0;
  std::optional<std::uint32_t> oDada_;
};

}  // namespace quimeral
