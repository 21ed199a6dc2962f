// A long call from Python: the work runs on a thread of its own while the
// calling thread, without the interpreter's lock, wakes every few
// hundredths of a second to let Python see its signals (Ctrl-C) and show
// progress. A signal asks the lab to stop (common/parada.h), which its
// loops see between two rows; once the work has returned, the signal's
// exception goes on in Python.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "common/parada.h"
#include "common/resultados.h"

namespace quimeral::python {

namespace py = pybind11;

// How often the caller looks at its signals: a stop is seen within this.
inline constexpr std::chrono::milliseconds kVistazo{20};

// Runs fTrabajo; fAvance (with the lock) at every look. The exception of a
// signal, or of fAvance, is thrown once fTrabajo has returned.
template <typename F>
Resultado Esperar(F&& fTrabajo, const std::function<void()>& fAvance = {}) {
  Resultado r;
  std::exception_ptr pExcepcion;
  std::optional<py::error_already_set> oError;
  {
    std::mutex oCerrojo;
    std::condition_variable oFin;
    bool bListo = false;
    const py::gil_scoped_release oSinCerrojo;
    std::thread oHilo([&] {
      try {
        r = fTrabajo();
      } catch (...) {
        pExcepcion = std::current_exception();
      }
      const std::lock_guard<std::mutex> l(oCerrojo);
      bListo = true;
      oFin.notify_all();
    });
    std::unique_lock<std::mutex> l(oCerrojo);
    while (!oFin.wait_for(l, kVistazo, [&] { return bListo; })) {
      if (oError) continue;  // stopping: only the end is awaited
      l.unlock();
      {
        const py::gil_scoped_acquire oConCerrojo;
        try {
          if (PyErr_CheckSignals() != 0) throw py::error_already_set();
          if (fAvance) fAvance();
        } catch (py::error_already_set& e) {
          oError.emplace(std::move(e));
          PedirParada(SIGINT);
        }
      }
      l.lock();
    }
    l.unlock();
    oHilo.join();
  }
  if (oError) {
    OlvidarParada();
    throw std::move(*oError);
  }
  if (pExcepcion) std::rethrow_exception(pExcepcion);
  if (fAvance) fAvance();
  return r;
}

}  // namespace quimeral::python
