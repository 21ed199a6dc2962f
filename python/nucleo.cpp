// quimeral._core: the lab's C++ functions for Python. It only converts:
// settings to and from lists of the 22 values, results to bytes and numpy
// arrays, and Resultado to exceptions; every figure comes from the lab.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <atomic>
#include <functional>
#include <iterator>
#include <span>
#include <tuple>

#include "archivos/archivo.h"
#include "common/texto.h"
#include "common/traduccion.h"
#include "hilos/hilos.h"
#include "lab/corridas/correr.h"
#include "lab/corridas/dibujos.h"
#include "lab/en_memoria.h"
#include "lab/experimentos/diseno.h"
#include "lab/experimentos/ejecutar.h"
#include "lab/experimentos/filas.h"
#include "lab/experimentos/plan.h"
#include "lab/experimentos/puntos_dibujados.h"
#include "lab/experimentos/sensibilidad.h"
#include "python/columnas.h"
#include "python/espera.h"
#include "random/reloj.h"
#include "settings/configuracion.h"
#include "settings/diagnostico.h"
#include "settings/revisor.h"
#include "settings/validacion.h"
#include "sim/destino.h"

namespace quimeral::python {

namespace {

using Valores = std::vector<std::int32_t>;

// The list is positional: v[k] goes to the k-th entry of kClaves, the order that Claves exports as
// KEYS and ValoresDe writes, so a list from one function can be passed to another unchanged.
Configuracion ConfigDe(const Valores& v) {
  // Checked first because the loop below indexes v by kClaves's size and would read past the end
  // of a shorter list.
  if (v.size() != kClaves.size()) {
    throw py::value_error(Tr("expected the 22 values of the settings, not {0}", v.size()));
  }
  Configuracion c;
  for (std::size_t k = 0; k < kClaves.size(); ++k) c.Poner(static_cast<int>(k), v[k]);
  return c;
}

// The inverse of ConfigDe: it reads each field through its member pointer, in kClaves order,
// whether or not the values are in range.
Valores ValoresDe(const Configuracion& c) {
  Valores v;
  for (const Clave& k : kClaves) v.push_back(c.*k.pCampo);
  return v;
}

std::vector<std::string> Claves() {
  std::vector<std::string> s;
  s.reserve(kClaves.size());
  for (const Clave& k : kClaves) s.emplace_back(k.sNombre);
  return s;
}

std::optional<std::string> ClaveMasParecida(const std::string& s) {
  const int k = ClaveParecida(s);
  // A negative index means no key is close enough; the empty optional reaches Python as None.
  if (k < 0) return std::nullopt;
  return std::string(kClaves[static_cast<std::size_t>(k)].sNombre);
}

// The file's values, its warnings, and the lines of the values past 32
// bits; OSError when it cannot be read.
py::tuple LeerAjustes(const std::string& sRuta) {
  Configuracion c;
  Diagnostico d(sRuta);
  const Lectura e = LeerArchivoConfiguracion(sRuta.c_str(), c, &d);
  // Only these two outcomes raise. The others return whatever c holds, with the complaints beside
  // it.
  if (e == Lectura::kNoAbierto || e == Lectura::kErrorDeLectura) {
    errno = 0;
    // The tuple becomes OSError's own arguments (number, message, file name), so Python picks the
    // subclass from the number: ENOENT arrives as FileNotFoundError. PyErr_SetObject takes its own
    // reference, so the temporary tuple may die at the end of the statement.
    PyErr_SetObject(PyExc_OSError, py::make_tuple(e == Lectura::kNoAbierto ? ENOENT : EIO,
                                                  sRuta + ": " + DescribirLectura(e, &d), sRuta)
                                       .ptr());
    throw py::error_already_set();
  }
  std::vector<std::string> sFuera;
  // Here the reading itself is the complaint, so its description is the single line returned and
  // the values are not validated.
  if (e == Lectura::kDemasiadoGrande) {
    sFuera.push_back(DescribirLectura(e, &d));
  } else {
    for (std::string& s : ValidarConfiguracion(c)) {
      // iFueraDeRango has one bit per value past 32 bits, and this keeps that many messages from
      // the front of the list. With 2 bits set and 5 messages, the first 2 are kept; with none
      // set, the loop ends at once. It depends on ValidarConfiguracion listing those values first.
      if (sFuera.size() == static_cast<std::size_t>(__builtin_popcount(c.iFueraDeRango))) break;
      sFuera.push_back(std::move(s));
    }
  }
  return py::make_tuple(ValoresDe(c), d.Lineas(), sFuera);
}

// --check's verdict: (status, reasons), status as the program's.
py::tuple RevisarValores(const Valores& v) {
  // A refusal is returned as data here and does not go through Lanzar, so a caller can read the
  // reasons without catching anything. Only a list of the wrong length raises.
  const Resultado r = lab::RevisarAjustes(ConfigDe(v));
  return py::make_tuple(Codigo(r.eEstado), r.sMotivos);
}

// Bytes, because a std::string would be decoded as UTF-8 on its way to a Python str.
py::bytes TextoDeValores(const Valores& v) { return py::bytes(lab::TextoDeAjustes(ConfigDe(v))); }

// None and 0 both ask for as many threads as there are cores available; any other number is passed
// on as it is.
std::uint32_t Hilos(std::optional<std::uint32_t> o) {
  return o.value_or(0) == 0 ? NucleosDisponibles() : *o;
}

// With no seed, the clock's: the first second after the one the call began
// in, as the program takes it (waited for on the work's thread, so that
// Ctrl-C stops the wait too).
py::dict Correr(const Valores& v, std::optional<std::uint32_t> oSemilla,
                std::optional<std::uint64_t> oLineas, bool bHastaEstable, bool bTexto,
                bool bDibujos, const std::string& sNombre, std::optional<std::uint32_t> oHilos) {
  const Configuracion c = ConfigDe(v);
  // Built before the work starts, so that the second it remembers is the one the call began in.
  // With a seed given, Elegir returns that seed and waits for nothing.
  const Semilla oReloj(RelojDelSistema(), oSemilla);
  // The 0 is a placeholder for the seed, which the work fills in before the run reads it.
  lab::PedidoDeCorrida p{0, oLineas, bHastaEstable, bTexto, bDibujos, sNombre, Hilos(oHilos)};
  lab::CorridaEnMemoria m;
  // Lanzar turns a failed result into an exception, so the dictionary below is built only from a
  // finished run. The lambda holds references to locals, which is sound because Esperar hands back
  // the result before they go.
  Lanzar(Esperar([&] {
    p.iSemilla = static_cast<std::uint32_t>(oReloj.Elegir());
    return lab::CorrerEnMemoria(c, p, m);
  }));
  py::dict d;
  d["summary"] = py::bytes(m.sResumen);
  d["fates"] = py::bytes(m.sDestinos);
  d["stats"] = py::bytes(m.sEstadisticas);
  d["text"] = py::bytes(m.sTexto);
  d["map"] = py::bytes(m.sMapa);
  d["plot"] = py::bytes(m.sGrafico);
  // The vector is moved into the array instead of copied; m is not read for it again.
  d["survivor_lines"] = Arreglo(std::move(m.piLineas));
  d["survivor_organisms"] = Arreglo(std::move(m.piOrganismos));
  return d;
}

// A sweep's figures, column by column: each optional one with its "?"
// column, 1 where the figure is there.
struct ColumnasDeFiguras {
  // Anotar adds one entry to each of these vectors, so they stay the same length and index i is
  // the same row in all of them.
  std::vector<std::uint64_t> piArmados, piInmortales, piFinal, piEstable, piVida;
  std::vector<std::uint8_t> pbFinal, pbEstable, pbVida;

  void Anotar(const lab::Figuras& f) {
    piArmados.push_back(f.iArmados);
    piInmortales.push_back(f.iInmortales);
    // Pointers to the optional, its value column and its flag column let one loop body serve all
    // three figures.
    for (auto [o, pi, pb] : {std::tuple{&f.oFinal, &piFinal, &pbFinal},
                             std::tuple{&f.oEstable, &piEstable, &pbEstable},
                             std::tuple{&f.oVidaMasLarga, &piVida, &pbVida}}) {
      // A missing figure still takes a slot, as 0 with flag 0, to keep the rows aligned: 7 gives
      // (7, 1), a real zero gives (0, 1), and none gives (0, 0).
      pi->push_back(o->value_or(0));
      pb->push_back(o->has_value() ? 1 : 0);
    }
  }
  // Empties the vectors into the dictionary, so it is to be called once, after the last Anotar.
  void Poner(py::dict& d) {
    d["assembled"] = Arreglo(std::move(piArmados));
    d["immortal"] = Arreglo(std::move(piInmortales));
    d["ends_after"] = Arreglo(std::move(piFinal));
    d["ends_after?"] = Arreglo(std::move(pbFinal));
    d["steady_from"] = Arreglo(std::move(piEstable));
    d["steady_from?"] = Arreglo(std::move(pbEstable));
    d["longest_life"] = Arreglo(std::move(piVida));
    d["longest_life?"] = Arreglo(std::move(pbVida));
  }
};

// fAvance(done) for the caller's progress, when it gave one.
std::function<void()> Avance(const py::object& fAvance, const std::atomic<std::uint64_t>& iHechas) {
  if (fAvance.is_none()) return {};
  // Both captures are references: the Python object and the counter must outlive the returned
  // function. It calls into Python, so the thread that runs it must hold the GIL.
  return [&fAvance, &iHechas] { fAvance(iHechas.load()); };
}

// The array type asks for contiguous C order but not for forced casts, so numpy refuses a
// conversion that could lose seeds, such as int64 to uint32, instead of wrapping them.
py::dict Barrer(const Valores& v, const py::array_t<std::uint32_t, py::array::c_style>& oSemillas,
                std::optional<std::uint32_t> oHilos, const py::object& fAvance) {
  const Configuracion c = ConfigDe(v);
  // A view of numpy's own memory, not a copy; the argument keeps the array alive until the call
  // returns.
  const std::span<const std::uint32_t> piSemillas(oSemillas.data(),
                                                  static_cast<std::size_t>(oSemillas.size()));
  ColumnasDeFiguras oColumnas;
  // Atomic because rows are counted by the work while the progress function reads the count.
  std::atomic<std::uint64_t> iHechas{0};
  std::vector<std::string> sAvisos;
  // Records the row before looking for a stop signal, so the row that comes with the signal is
  // kept; false then asks the sweep to stop. Anotar takes no lock, so calls must not overlap.
  const auto Tomar = [&](const lab::Figuras& f) {
    oColumnas.Anotar(f);
    ++iHechas;
    return SenalDeParada() == 0;
  };
  Lanzar(Esperar([&] { return lab::BarrerEnMemoria(c, piSemillas, Hilos(oHilos), Tomar, sAvisos); },
                 Avance(fAvance, iHechas)));
  py::dict d;
  oColumnas.Poner(d);
  d["notices"] = sAvisos;
  return d;
}

// Row i's ends_after as the lab's line: NaN is a world that never ends;
// anything but a whole number of lines is refused before it is cast.
std::uint64_t LineaFinal(double f, py::ssize_t i) {
  // Tested first, because a NaN fails every comparison below and would end in the error.
  if (std::isnan(f)) return kNunca;
  // The upper bound is strict: 2^64 is itself a double but does not fit in 64 bits, and casting it
  // would be undefined. 12.0 gives 12, while 12.5, -1 and infinity are refused.
  if (f >= 0 && f < 0x1p64 && f == std::floor(f)) return static_cast<std::uint64_t>(f);
  // 17 significant digits tell any two doubles apart, and the longest such text, with sign, point
  // and exponent, is 24 characters, so 32 are enough.
  char sValor[32];
  std::snprintf(sValor, sizeof sValor, "%.17g", f);
  throw py::value_error(
      Tr("survival_plot: ends_after {0} in row {1}: expected a whole number of lines from 0 to "
         "18446744073709551615, or NA",
         sValor, i));
}

py::bytes DibujarBarrido(const py::array_t<double, py::array::c_style>& oFinales,
                         std::uint32_t iPrimera, const std::string& sNombre) {
  // Every row is converted before any drawing, so one bad value raises with its zero-based row
  // number and no picture is made.
  std::vector<std::uint64_t> piFinales;
  for (py::ssize_t i = 0; i < oFinales.size(); ++i) {
    piFinales.push_back(LineaFinal(oFinales.data()[i], i));
  }
  lab::OpcionesDeCorrida o;
  o.sArchivo = sNombre;
  std::string sSvg;
  Archivo a;
  a.Guardar(sSvg, "plot");
  Lanzar(lab::DibujarBarrido(a, piFinales, iPrimera, o));
  return py::bytes(sSvg);
}

// Which settings matter: "sobol" or "morris", N base rows or R
// trajectories, --levels and --bootstrap (none: the program's defaults).
using PedidoDeSensibilidad = std::tuple<std::string, std::uint64_t, std::optional<std::uint32_t>,
                                        std::optional<std::uint32_t>>;

void PedirSensibilidad(const PedidoDeSensibilidad& t, lab::OpcionesDeExperimento& e) {
  // Any method name other than "sobol" sets the Morris option, so the caller has to pass one of
  // the two names.
  const auto& [sMetodo, n, oNiveles, oRemuestras] = t;
  (sMetodo == "sobol" ? e.oSobol : e.oMorris) = n;
  // Reads the variations already parsed, so they must be in e before this call. The first one
  // given as a list of values, not a range, raises.
  for (const lab::Variacion& v : e.oVariaciones) {
    if (!v.bRango) {
      Lanzar(Resultado::Fallo(
          Estado::kRechazado,
          Tr("{0}: vary {1}: expected a range (LO, HI) or \"LO:HI\"", sMetodo, v.sClave)));
    }
  }
  e.oNiveles = oNiveles;
  e.oRemuestras = oRemuestras;
  // Names only: the file is the caller's.
  e.sSensibilidad = "sensitivity";
  if (oRemuestras && *oRemuestras > lab::kMaxRemuestras) {
    Lanzar(Resultado::Fallo(Estado::kRechazado, Tr("bootstrap {0}: expected 0 to {1}", *oRemuestras,
                                                   lab::kMaxRemuestras)));
  }
}

// The experiment's options, as the command line would give them.
lab::PedidoDeExperimento PedidoDeExperimento(
    const std::string& sNombre, const std::vector<std::string>& sVariaciones,
    std::optional<std::uint64_t> oMuestra, std::uint64_t iSemillaDiseno,
    const std::optional<PedidoDeSensibilidad>& oSensibilidad, std::uint64_t iReplicas,
    std::optional<std::uint32_t> oSemilla, std::optional<double> oAnchoIc,
    std::optional<std::uint64_t> oLineas, bool bDiseno, bool bCurvas, bool bDibujo) {
  lab::PedidoDeExperimento o;
  o.sArchivo = sNombre;
  lab::OpcionesDeExperimento& e = o.oExperimento;
  std::vector<std::string> sErrores;
  // Errors are gathered over the whole list before raising, so the caller sees every bad variation
  // at once.
  for (const std::string& s : sVariaciones) {
    std::string sError;
    if (std::optional<lab::Variacion> v = lab::AnalizarVariacion(s, sError)) {
      e.oVariaciones.push_back(std::move(*v));
    } else {
      sErrores.push_back(std::move(sError));  // it names the --vary
    }
  }
  if (!sErrores.empty()) Lanzar({Estado::kRechazado, sErrores});
  e.oMuestra = oMuestra;
  if (oSensibilidad) PedirSensibilidad(*oSensibilidad, e);
  // iSemillaDiseno always has a value here, so it is passed on only when a sample or a sensitivity
  // method was asked for; otherwise it would look like an option the caller had given.
  if (oMuestra || oSensibilidad) e.oSemillaDiseno = iSemillaDiseno;
  e.oAnchoIc = oAnchoIc;
  o.eProgreso = lab::Progreso::kNada;  // the caller's own bar
  // Names only: the files are the caller's (EjecutarEnMemoria).
  if (bDiseno) e.sDiseno = "design";
  if (bCurvas) e.sCurvas = "curves";
  if (bDibujo) o.sGrafico = "plot";
  e.sAgregado = "aggregate";
  o.sResumen = "summary";
  o.oSemilla = oSemilla;
  o.oReplicas = iReplicas;
  o.oMaxCiclos = oLineas;
  return o;
}

// plot_points, read as --plot-points reads its list; the points against the
// design are checked with the picture, before the first run.
void PedirPuntosDibujados(const std::string& sLista, bool bDibujo, lab::OpcionesDeExperimento& e) {
  if (!bDibujo) {
    Lanzar(Resultado::Fallo(Estado::kRechazado, Tr("plot_points needs plot=True")));
  }
  std::string sError;
  std::optional<std::vector<std::uint64_t>> oPuntos = lab::LeerPuntosDibujados(sLista, sError);
  if (!oPuntos) {
    Lanzar(
        Resultado::Fallo(Estado::kRechazado, Tr("plot_points {0}: {1}", Citado(sLista), sError)));
  }
  // Both forms are kept: the text as the caller wrote it and the numbers read from it.
  e.sPuntosDibujados = sLista;
  e.oPuntosDibujados = std::move(*oPuntos);
}

// A row's status as a code into lab::kEstadosDeFila, whose names the
// module exports in that order (the rows' own words).
std::uint8_t CodigoDeFila(Estado e) {
  // Rows hold only these, so the search never runs past the end.
  const auto* p = std::find(std::begin(lab::kEstadosDeFila), std::end(lab::kEstadosDeFila), e);
  return static_cast<std::uint8_t>(p - std::begin(lab::kEstadosDeFila));
}

// Built from the same table that CodigoDeFila searches, so STATUSES[code] is the name of a row's
// status.
std::vector<std::string> NombresDeEstados() {
  std::vector<std::string> s;
  for (const Estado e : lab::kEstadosDeFila) s.emplace_back(lab::NombreDeEstado(e));
  return s;
}

py::dict Experimentar(const Valores& v, const std::string& sNombre,
                      const std::vector<std::string>& sVariaciones,
                      std::optional<std::string> oDisenoCsv, std::optional<std::uint64_t> oMuestra,
                      std::uint64_t iSemillaDiseno,
                      const std::optional<PedidoDeSensibilidad>& oSensibilidad,
                      std::uint64_t iReplicas, std::optional<std::uint32_t> oSemilla,
                      std::optional<std::uint32_t> oHilos, std::optional<double> oAnchoIc,
                      std::optional<std::uint64_t> oLineas, bool bCurvas, bool bDibujo,
                      const std::optional<std::string>& oPuntosDibujados,
                      const py::object& fHacerAvance) {
  const Configuracion c = ConfigDe(v);
  lab::PedidoDeExperimento o =
      PedidoDeExperimento(sNombre, sVariaciones, oMuestra, iSemillaDiseno, oSensibilidad, iReplicas,
                          oSemilla, oAnchoIc, oLineas, oDisenoCsv.has_value(), bCurvas, bDibujo);
  if (oPuntosDibujados) PedirPuntosDibujados(*oPuntosDibujados, bDibujo, o.oExperimento);
  lab::Diseno oDiseno;
  if (oDisenoCsv) {
    std::string sError;
    std::optional<lab::Diseno> d = lab::LeerDisenoCsv(*oDisenoCsv, sError);
    if (!d) Lanzar(Resultado::Fallo(Estado::kRechazado, "design: " + sError));
    oDiseno = std::move(*d);
  } else {
    Lanzar(lab::HacerDiseno(o.oExperimento, oDiseno));
  }
  // Taken now because the design is moved into the work below, while the keys are still needed for
  // the result.
  const std::vector<std::string> sClaves = oDiseno.Claves();
  // The command line has no way to ask for a design of no keys either.
  if (sClaves.empty()) {
    Lanzar(Resultado::Fallo(Estado::kRechazado, Tr("vary: no key; expected {{KEY: values}}")));
  }
  // The caller's factory gets the total number of runs, so 12 points with 5 replicas give 60, and
  // returns the function that is told how many are done. With None, Avance makes no progress
  // function.
  const py::object fAvance =
      fHacerAvance.is_none() ? py::none() : fHacerAvance(oDiseno.Puntos() * iReplicas);

  // These strings receive the outputs in memory, so they are declared before s and outlive it. One
  // whose output was not asked for stays empty and reaches Python as empty bytes.
  std::string sAgregado;
  std::string sCurvas;
  std::string sResumen;
  std::string sDibujo;
  std::string sIndices;
  lab::Salidas s;
  if (oSensibilidad) s.oSensibilidad.Guardar(sIndices, o.oExperimento.sSensibilidad);
  s.oAgregado.Guardar(sAgregado, o.oExperimento.sAgregado);
  if (bCurvas) s.oCurvas.Guardar(sCurvas, o.oExperimento.sCurvas);
  s.oResumen.Guardar(sResumen, o.sResumen);
  if (bDibujo) s.oGrafico.Guardar(sDibujo, o.sGrafico);
  std::vector<std::uint64_t> piPuntos;
  std::vector<std::uint64_t> piSemillas;
  std::vector<std::int32_t> piValores;
  std::vector<std::uint8_t> piEstados;
  ColumnasDeFiguras oColumnas;
  std::atomic<std::uint64_t> iHechas{0};
  s.fFila = [&](const lab::FilaDeCorrida& f) {
    piPuntos.push_back(f.iPunto);
    // Rows are laid end to end in one flat vector: with 3 keys, row 2 takes positions 6 to 8. The
    // reshape below relies on every row adding exactly one value per key.
    piValores.insert(piValores.end(), f.oValores.begin(), f.oValores.end());
    piSemillas.push_back(f.oFiguras.iSemilla);
    piEstados.push_back(CodigoDeFila(f.eEstado));
    oColumnas.Anotar(f.oFiguras);
    ++iHechas;
    return SenalDeParada() == 0;
  };
  const std::uint32_t iHilos = Hilos(oHilos);
  // The design is moved when the lambda runs, so the lambda can run only once and oDiseno must not
  // be read afterwards.
  Lanzar(Esperar([&] { return lab::EjecutarEnMemoria(o, c, std::move(oDiseno), s, iHilos); },
                 Avance(fAvance, iHechas)));
  py::dict d;
  d["keys"] = sClaves;
  // Counted before the next line moves the vector away.
  const std::size_t n = piPuntos.size();
  d["point"] = Arreglo(std::move(piPuntos));
  py::array_t<std::int32_t> oValores = Arreglo(std::move(piValores));
  // Folds the flat values into one line per run and one column per key: 60 runs of 3 keys turn 180
  // values into 60 by 3.
  d["values"] = oValores.attr("reshape")(n, sClaves.size());
  d["seed"] = Arreglo(std::move(piSemillas));
  d["status"] = Arreglo(std::move(piEstados));
  oColumnas.Poner(d);
  d["aggregate"] = py::bytes(sAgregado);
  d["curves"] = py::bytes(sCurvas);
  d["summary"] = py::bytes(sResumen);
  d["plot"] = py::bytes(sDibujo);
  d["sensitivity"] = py::bytes(sIndices);
  return d;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The lab's C++ core; use the quimeral package instead.";
  // CPython leaves LC_MESSAGES at "C": the messages take the language the
  // environment names, without changing the interpreter's locale.
  ElegirIdiomaDeBiblioteca();
  // Exported so that Python builds its lists of values in the order ConfigDe expects.
  m.attr("KEYS") = Claves();
  m.attr("STATUSES") = NombresDeEstados();
  m.attr("MAX_VARY_VALUES") = lab::kMaxValoresDeVariacion;
  m.def("translate", [](const std::string& s) { return std::string(Traducir(s.c_str())); });
  m.def("closest_key", &ClaveMasParecida);
  // The functions are bound without argument names or defaults, so Python passes everything by
  // position, None included. Changing the order of a C++ signature changes the interface.
  m.def("read_settings", &LeerAjustes);
  m.def("check", &RevisarValores);
  m.def("settings_text", &TextoDeValores);
  m.def("run", &Correr);
  m.def("sweep", &Barrer);
  m.def("survival_plot", &DibujarBarrido);
  m.def("experiment", &Experimentar);
}

}  // namespace quimeral::python
