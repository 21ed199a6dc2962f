// Results numbered 0, 1, 2 ... made on any thread in any order and taken in
// their order by one thread. The window holds a fixed number of them: the
// result i waits to be put until the one iVentana before it has been taken,
// so however many results there are, only the window's are held at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "hilos/cerrojo.h"

namespace quimeral {

template <typename T>
class VentanaOrdenada {
 public:
  explicit VentanaOrdenada(std::size_t iVentana) : oRanuras_(iVentana) {}

  // Puts result i once it is within the window; false, with nothing put,
  // when the window was stopped meanwhile.
  bool Poner(std::uint64_t i, T oValor) EXCLUDES(oCerrojo_) {
    Llave oLlave(oCerrojo_);
    while (!bParar_ && i >= iTomados_ + oRanuras_.size()) oLlave.Esperar(oCambio_);
    if (bParar_) return false;
    oRanuras_[i % oRanuras_.size()] = std::move(oValor);
    oCambio_.notify_all();
    return true;
  }

  // The next result in order, once it is put; none when the window was
  // stopped first.
  std::optional<T> Tomar() EXCLUDES(oCerrojo_) {
    Llave oLlave(oCerrojo_);
    std::optional<T>& o = oRanuras_[iTomados_ % oRanuras_.size()];
    while (!bParar_ && !o.has_value()) oLlave.Esperar(oCambio_);
    if (!o) return std::nullopt;
    std::optional<T> oValor = std::exchange(o, std::nullopt);
    ++iTomados_;
    oCambio_.notify_all();
    return oValor;
  }

  // Wakes every Poner and Tomar waiting, and every later one returns at once.
  void Parar() EXCLUDES(oCerrojo_) {
    const Llave oLlave(oCerrojo_);
    bParar_ = true;
    bParado_.store(true, std::memory_order_release);
    oCambio_.notify_all();
  }
  // Without the lock: a maker asks between any two of its jobs.
  bool Parado() const { return bParado_.load(std::memory_order_acquire); }

 private:
  Cerrojo oCerrojo_;
  std::condition_variable oCambio_;
  std::vector<std::optional<T>> oRanuras_ GUARDED_BY(oCerrojo_);
  std::uint64_t iTomados_ GUARDED_BY(oCerrojo_) = 0;
  bool bParar_ GUARDED_BY(oCerrojo_) = false;
  std::atomic<bool> bParado_{false};  // bParar_, for Parado()
};

}  // namespace quimeral
