// Threads started together and joined together: the one place where the
// program starts threads. A thread that cannot be had is left out (the
// caller learns how many started), and the first exception a thread lets
// out is carried to the thread that joins them.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "hilos/cerrojo.h"

namespace quimeral {

class Equipo {
 public:
  Equipo() = default;
  // Joins whatever is still running; an exception not taken by Unir is
  // dropped, since a destructor cannot throw it.
  ~Equipo();

  Equipo(const Equipo&) = delete;
  Equipo& operator=(const Equipo&) = delete;

  // Starts up to iHilos threads more, each running fTrabajo (kept here for
  // as long as they run); returns how many started.
  std::size_t Empezar(std::size_t iHilos, std::function<void()> fTrabajo);
  std::size_t Hilos() const { return oHilos_.size(); }

  // Runs f, keeping the first exception that it or a thread lets out.
  void Correr(const std::function<void()>& f) EXCLUDES(oCerrojo_);
  // Joins every thread started, then throws the first exception kept.
  void Unir() EXCLUDES(oCerrojo_);

 private:
  std::vector<std::thread> oHilos_;
  std::vector<std::unique_ptr<std::function<void()>>> oTrabajos_;
  Cerrojo oCerrojo_;
  std::exception_ptr pError_ GUARDED_BY(oCerrojo_);
};

}  // namespace quimeral
