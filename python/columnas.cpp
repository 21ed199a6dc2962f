/*
 * Turns a failed Resultado into a Python exception built from its reasons; the caller must hold
 * the interpreter's lock.
 */
#include "python/columnas.h"

namespace quimeral::python {

void Lanzar(const Resultado& r) {
  if (r.Bien()) return;
  py::list oMotivos;
  std::string sTexto;
  for (const std::string& s : r.sMotivos) {
    oMotivos.append(s);
    sTexto += (sTexto.empty() ? "" : "\n") + s;
  }
  // Stays OSError for a status that picks no other type below.
  PyObject* pTipo = PyExc_OSError;
  switch (r.eEstado) {
    case Estado::kRechazado: pTipo = PyExc_ValueError; break;
    case Estado::kSinMemoria: pTipo = PyExc_MemoryError; break;
    case Estado::kArchivoIlegible:
    case Estado::kSalidaFallida:
    case Estado::kTerminado: break;
  }
  // The reasons one by one, besides the message that joins them.
  py::object e = py::reinterpret_borrow<py::object>(pTipo)(sTexto);
  e.attr("reasons") = oMotivos;
  PyErr_SetObject(pTipo, e.ptr());
  // The constructor takes up the pending Python error, so PyErr_SetObject has to come first.
  throw py::error_already_set();
}

}  // namespace quimeral::python
