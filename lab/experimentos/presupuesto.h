// The memory an experiment's worlds share. It is measured once, before the
// first world, so that whether a point's world fits (its row says ok or
// memory) never depends on how many others run beside it, that is on -j;
// the worlds in flight are then counted together, and a world waits until
// it fits beside them (at once when it is alone).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace quimeral::lab {

class Presupuesto {
 public:
  // oDisponible: the memory free at the start; none when the system does
  // not tell (then nothing is counted). iHilos: the threads, whose stacks
  // and arenas take their share.
  Presupuesto(std::optional<std::uint64_t> oDisponible, std::uint64_t iHilos);

  // Why a world of iBytes does not fit alone; none when it does.
  std::optional<std::string> Falta(std::uint64_t iBytes) const;

  // A world of iBytes that fits alone, counted in while it exists.
  class Reserva {
   public:
    Reserva(Presupuesto& p, std::uint64_t iBytes);
    ~Reserva();
    Reserva(const Reserva&) = delete;
    Reserva& operator=(const Reserva&) = delete;

   private:
    Presupuesto& p_;
    std::uint64_t iBytes_;
  };

 private:
  std::optional<std::uint64_t> oDisponible_;
  std::uint64_t iHilos_;
  std::mutex m_;
  std::condition_variable c_;
  std::uint64_t iEnUso_ = 0;  // by the worlds in flight
  std::uint64_t iMundos_ = 0;
};

}  // namespace quimeral::lab
