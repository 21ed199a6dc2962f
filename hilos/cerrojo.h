// A mutex the thread-safety analysis knows (the standard one is not
// annotated), and the guard that holds it for a scope.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "hilos/anotaciones.h"

namespace quimeral {

class CAPABILITY("mutex") Cerrojo {
 public:
  void Tomar() ACQUIRE() { o_.lock(); }
  void Soltar() RELEASE() { o_.unlock(); }

 private:
  friend class Llave;
  std::mutex o_;
};

// Holds c from its construction to its end.
class SCOPED_CAPABILITY Llave {
 public:
  explicit Llave(Cerrojo& c) ACQUIRE(c) : o_(c.o_) {}
  ~Llave() RELEASE() {}

  Llave(const Llave&) = delete;
  Llave& operator=(const Llave&) = delete;

  // Waits on v, the lock let go meanwhile and held again on return.
  void Esperar(std::condition_variable& v) { v.wait(o_); }
  // As Esperar, but no later than t: false when t came first.
  bool EsperarHasta(std::condition_variable& v, std::chrono::steady_clock::time_point t) {
    return v.wait_until(o_, t) == std::cv_status::no_timeout;
  }

 private:
  std::unique_lock<std::mutex> o_;
};

// Lets c, held, go from its construction to its end, when it takes c again
// (also when an exception passes): work done meanwhile holds no lock.
class SCOPED_CAPABILITY Suelta {
 public:
  explicit Suelta(Cerrojo& c) RELEASE(c) : c_(c) { c_.Soltar(); }
  ~Suelta() RELEASE() { c_.Tomar(); }

  Suelta(const Suelta&) = delete;
  Suelta& operator=(const Suelta&) = delete;

 private:
  Cerrojo& c_;
};

}  // namespace quimeral
