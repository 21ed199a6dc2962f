// Jobs 0 .. n-1 dealt to threads in blocks of consecutive jobs, numbered in
// job order. Threads meet on a lock once a block rather than once a job, so
// cheap jobs go in large blocks; a costly job goes alone, so that whoever
// takes the blocks (and sees a stop) never waits much longer than a job.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "hilos/cerrojo.h"

namespace quimeral {

struct Bloque {
  std::uint64_t iNumero = 0;  // 0 for the first jobs, 1 for the next ...
  std::uint64_t iDesde = 0, iHasta = 0;
};

// About this much work a block, at the pace of the thread's last block.
inline constexpr std::chrono::microseconds kTrabajoPorBloque{2000};
// The most jobs a block holds, whatever their pace: the results of a
// window of blocks are held at once.
inline constexpr std::uint64_t kMaxPorBloque = 1024;

// The size of a thread's next block, iPrevio jobs its last one (0: none
// yet) at tPorTrabajo a job, with iQuedan jobs not yet dealt among iHilos
// threads. It at most doubles from one block to the next, so that one
// quick job does not make a huge block of slow ones, and takes no more than
// a share of what is left, so that the last blocks spread over every thread.
inline std::uint64_t TrabajosDelBloque(std::uint64_t iPrevio, std::chrono::nanoseconds tPorTrabajo,
                                       std::uint64_t iQuedan, std::size_t iHilos) {
  std::uint64_t i = 1;
  if (iPrevio > 0) {
    const auto iPaso = static_cast<std::uint64_t>(std::max<std::int64_t>(tPorTrabajo.count(), 1));
    const std::uint64_t iAlRitmo =
        static_cast<std::uint64_t>(std::chrono::nanoseconds(kTrabajoPorBloque).count()) / iPaso;
    i = std::clamp<std::uint64_t>(iAlRitmo, 1, std::min(2 * iPrevio, kMaxPorBloque));
  }
  const std::uint64_t iParte = iQuedan / (2 * std::max<std::size_t>(iHilos, 1));
  return std::max<std::uint64_t>(std::min({i, iParte, iQuedan}),
                                 std::min<std::uint64_t>(iQuedan, 1));
}

class RepartoEnBloques {
 public:
  // With iFijo > 0 every block but the last holds iFijo jobs; else each is
  // sized by TrabajosDelBloque.
  RepartoEnBloques(std::uint64_t n, std::size_t iHilos, std::uint64_t iFijo = 0)
      : n_(n), iHilos_(iHilos), iFijo_(iFijo) {}

  // The next block for a thread whose last block (none: iPrevio 0) took
  // tPorTrabajo a job; none once every job is dealt.
  std::optional<Bloque> Siguiente(std::uint64_t iPrevio, std::chrono::nanoseconds tPorTrabajo)
      EXCLUDES(oCerrojo_) {
    const Llave oLlave(oCerrojo_);
    const std::uint64_t iQuedan = n_ - iDado_;
    if (iQuedan == 0) return std::nullopt;
    const std::uint64_t i = iFijo_ > 0 ? std::min(iFijo_, iQuedan)
                                       : TrabajosDelBloque(iPrevio, tPorTrabajo, iQuedan, iHilos_);
    const Bloque b{iBloques_++, iDado_, iDado_ + i};
    iDado_ += i;
    return b;
  }

 private:
  const std::uint64_t n_;
  const std::size_t iHilos_;
  const std::uint64_t iFijo_;
  Cerrojo oCerrojo_;
  std::uint64_t iDado_ GUARDED_BY(oCerrojo_) = 0;
  std::uint64_t iBloques_ GUARDED_BY(oCerrojo_) = 0;
};

}  // namespace quimeral
