// Results come from the threads in any order and go out in order. A thread
// may run only so far ahead of the result going out, so a sweep of
// millions of worlds holds a few results at a time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quimeral::lab {

template <typename T>
class Rondas {
 public:
  explicit Rondas(std::size_t iVentana) : oFilas_(iVentana) {}
  // False when the results are no longer wanted.
  bool Poner(std::uint64_t i, T oFila) {
    std::unique_lock<std::mutex> oCerrojo(oMutex_);
    oCambio_.wait(oCerrojo, [&] { return bParar_ || i < iTomadas_ + oFilas_.size(); });
    if (bParar_) return false;
    oFilas_[i % oFilas_.size()] = std::move(oFila);
    oCambio_.notify_all();
    return true;
  }
  // Result i, once the results before it are taken.
  T Tomar(std::uint64_t i) {
    std::unique_lock<std::mutex> oCerrojo(oMutex_);
    std::optional<T>& o = oFilas_[i % oFilas_.size()];
    oCambio_.wait(oCerrojo, [&] { return o.has_value(); });
    T f = std::move(*o);
    o.reset();
    ++iTomadas_;
    oCambio_.notify_all();
    return f;
  }
  void Parar() {
    const std::lock_guard<std::mutex> oCerrojo(oMutex_);
    bParar_ = true;
    oCambio_.notify_all();
  }
  bool Parado() {
    const std::lock_guard<std::mutex> oCerrojo(oMutex_);
    return bParar_;
  }

 private:
  std::mutex oMutex_;
  std::condition_variable oCambio_;
  std::vector<std::optional<T>> oFilas_;
  std::uint64_t iTomadas_ = 0;
  bool bParar_ = false;
};

}  // namespace quimeral::lab
