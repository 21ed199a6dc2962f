// What the module hands to Python: arrays that take over the vectors the
// lab filled (no copy), and the lab's Resultado as a Python exception.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <utility>
#include <vector>

#include "common/resultados.h"

namespace quimeral::python {

namespace py = pybind11;

// A numpy array over v's memory, which it keeps alive.
template <typename T>
py::array_t<T> Arreglo(std::vector<T>&& v) {
  auto* p = new std::vector<T>(std::move(v));
  const py::capsule oDueno(p, [](void* q) { delete static_cast<std::vector<T>*>(q); });
  return py::array_t<T>(static_cast<py::ssize_t>(p->size()), p->data(), oDueno);
}

// The exception a status stands for, carrying every reason: ValueError for
// refused settings or options, MemoryError for a world that does not fit,
// OSError for a file; nothing when it went well.
void Lanzar(const Resultado& r);

}  // namespace quimeral::python
