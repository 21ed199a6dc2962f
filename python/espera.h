// A long call from Python: the work runs on a thread of its own while the
// calling thread, without the interpreter's lock, wakes every few
// hundredths of a second to let Python see its signals (Ctrl-C) and show
// progress. The loops of the work look at the call's stop between two rows
// (common/parada.h): a signal stops every call in flight, a progress
// callback that raises stops its own call only. Once the work has
// returned, the Python exception goes on.
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <csignal>
#include <exception>
#include <functional>

#include "common/parada.h"
#include "common/resultados.h"
#include "hilos/bandera.h"
#include "hilos/equipo.h"

namespace quimeral::python {

namespace py = pybind11;

// How often the caller looks at its signals: a stop is seen within this.
inline constexpr std::chrono::milliseconds kVistazo{20};

// Runs fTrabajo; fAvance (with the lock) at every look. The exception of a
// signal, or of fAvance, is thrown once fTrabajo has returned; a call that
// another call's signal stopped raises KeyboardInterrupt.
template <typename F>
Resultado Esperar(F&& fTrabajo, const std::function<void()>& fAvance = {}) {
  Parada oParada;
  Resultado r;
  std::exception_ptr pPython;  // what Python raised: it goes first
  std::exception_ptr pTrabajo;
  {
    const py::gil_scoped_release oSinCerrojo;
    Bandera oListo;
    Equipo oEquipo;
    const std::function<void()> fHacer = [&] {
      const ParadaDelHilo oDelHilo(oParada);
      try {
        r = fTrabajo();
      } catch (...) {
        oListo.Izar();
        throw;
      }
      oListo.Izar();
    };
    // Without a thread of its own the work runs here, with no look until
    // it ends.
    if (oEquipo.Empezar(1, fHacer) == 0) oEquipo.Correr(fHacer);
    while (!oListo.Esperar(kVistazo)) {
      if (pPython) continue;  // stopping: only the end is awaited
      const py::gil_scoped_acquire oConCerrojo;
      if (PyErr_CheckSignals() != 0) {
        pPython = std::make_exception_ptr(py::error_already_set());
        PararLlamadas(SIGINT);
        continue;
      }
      try {
        if (fAvance) fAvance();
      } catch (...) {
        pPython = std::current_exception();
        oParada.Pedir(SIGINT);
      }
    }
    try {
      oEquipo.Unir();
    } catch (...) {
      pTrabajo = std::current_exception();
    }
  }
  if (pPython) std::rethrow_exception(pPython);
  if (pTrabajo) std::rethrow_exception(pTrabajo);
  if (!r.Bien() && oParada.Senal() == SIGINT) {
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
  if (fAvance) fAvance();
  return r;
}

}  // namespace quimeral::python
