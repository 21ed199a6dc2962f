// quimeral._core: the lab's C++ functions for Python. It only converts:
// settings to and from lists of the 22 values, results to bytes and numpy
// arrays, and Resultado to exceptions; every figure comes from the lab.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hilos/hilos.h"
#include "lab/en_memoria.h"
#include "lab/experimento.h"
#include "python/columnas.h"
#include "python/espera.h"
#include "settings/configuracion.h"
#include "settings/diagnostico.h"
#include "settings/revisor.h"
#include "settings/validacion.h"

namespace quimeral::python {

namespace {

using Valores = std::vector<std::int32_t>;

Configuracion ConfigDe(const Valores& v) {
  if (v.size() != kClaves.size()) throw py::value_error("se esperan los 22 valores");
  Configuracion c;
  for (std::size_t k = 0; k < kClaves.size(); ++k) c.*kClaves[k].pCampo = v[k];
  return c;
}

Valores ValoresDe(const Configuracion& c) {
  Valores v;
  for (const Clave& k : kClaves) v.push_back(c.*k.pCampo);
  return v;
}

std::vector<std::string> Claves() {
  std::vector<std::string> s;
  for (const Clave& k : kClaves) s.emplace_back(k.sNombre);
  return s;
}

std::optional<std::string> ClaveMasParecida(const std::string& s) {
  const int k = ClaveParecida(s);
  if (k < 0) return std::nullopt;
  return std::string(kClaves[static_cast<std::size_t>(k)].sNombre);
}

// The file's values, its warnings, and the lines of the values past 32
// bits; OSError when it cannot be read.
py::tuple LeerAjustes(const std::string& sRuta) {
  Configuracion c;
  Diagnostico d(sRuta);
  const Lectura e = LeerArchivoConfiguracion(sRuta.c_str(), c, &d);
  if (e == Lectura::kNoAbierto || e == Lectura::kErrorDeLectura) {
    errno = 0;
    PyErr_SetObject(PyExc_OSError,
                    py::make_tuple(e == Lectura::kNoAbierto ? ENOENT : EIO,
                                   sRuta + ": " + DescribirLectura(e, &d), sRuta)
                        .ptr());
    throw py::error_already_set();
  }
  std::vector<std::string> sFuera;
  if (e == Lectura::kDemasiadoGrande) {
    sFuera.push_back(DescribirLectura(e, &d));
  } else {
    for (std::string& s : ValidarConfiguracion(c)) {
      if (sFuera.size() == static_cast<std::size_t>(__builtin_popcount(c.iFueraDeRango))) break;
      sFuera.push_back(std::move(s));
    }
  }
  return py::make_tuple(ValoresDe(c), d.Lineas(), sFuera);
}

// --check's verdict: (status, reasons), status as the program's.
py::tuple RevisarValores(const Valores& v) {
  const Resultado r = lab::RevisarAjustes(ConfigDe(v));
  return py::make_tuple(Codigo(r.eEstado), r.sMotivos);
}

py::bytes TextoDeValores(const Valores& v) { return py::bytes(lab::TextoDeAjustes(ConfigDe(v))); }

std::uint32_t Hilos(std::optional<std::uint32_t> o) {
  return o.value_or(0) == 0 ? NucleosDisponibles() : *o;
}

py::dict Correr(const Valores& v, std::uint32_t iSemilla, std::optional<std::uint64_t> oLineas,
                bool bHastaEstable, bool bTexto, bool bDibujos, const std::string& sNombre,
                std::optional<std::uint32_t> oHilos) {
  const Configuracion c = ConfigDe(v);
  lab::PedidoDeCorrida p{iSemilla, oLineas, bHastaEstable, bTexto, bDibujos, sNombre, Hilos(oHilos)};
  lab::CorridaEnMemoria m;
  Lanzar(Esperar([&] { return lab::CorrerEnMemoria(c, p, m); }));
  py::dict d;
  d["summary"] = py::bytes(m.sResumen);
  d["fates"] = py::bytes(m.sDestinos);
  d["stats"] = py::bytes(m.sEstadisticas);
  d["text"] = py::bytes(m.sTexto);
  d["map"] = py::bytes(m.sMapa);
  d["plot"] = py::bytes(m.sGrafico);
  d["survivor_lines"] = Arreglo(std::move(m.piLineas));
  d["survivor_organisms"] = Arreglo(std::move(m.piOrganismos));
  return d;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The lab's C++ core; use the quimeral package instead.";
  m.attr("KEYS") = Claves();
  m.def("closest_key", &ClaveMasParecida);
  m.def("read_settings", &LeerAjustes);
  m.def("check", &RevisarValores);
  m.def("settings_text", &TextoDeValores);
  m.def("run", &Correr);
}

}  // namespace quimeral::python
