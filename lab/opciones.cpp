#include "lab/opciones.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string_view>
#include <tuple>
#include <utility>

#include "common/numero.h"
#include "common/texto.h"
#include "lab/experimentos/dibujo.h"
#include "lab/experimentos/manifiesto.h"
#include "lab/experimentos/objetivo.h"
#include "lab/experimentos/sensibilidad.h"
#include "settings/configuracion.h"
#include "settings/revisor.h"

namespace quimeral::lab {

namespace {

constexpr char kVersion[] = "quimeral " QUIMERAL_VERSION;
// Seeds are 32-bit: 0 to 4294967295.
constexpr std::uint64_t kSemillas = std::uint64_t{1} << 32;

// CLI11 reads numbers with strtoull in base 0, so "-3" would wrap around,
// "010" would be octal and too many digits would saturate. Only plain
// decimal digits of a value from iMinimo to iMaximo are taken, handed on in
// the one spelling CLI11 reads back as the same value.
template <typename T>
CLI::Validator Natural(T iMinimo = 0, T iMaximo = std::numeric_limits<T>::max()) {
  return CLI::Validator(
      [iMinimo, iMaximo](std::string& sTexto) -> std::string {
        const std::optional<T> o = NumeroExacto<T>(sTexto);
        if (!o || *o < iMinimo || *o > iMaximo) {
          return Citado(sTexto) + " no es un entero de " + std::to_string(iMinimo) + " a " +
                 std::to_string(iMaximo);
        }
        sTexto = std::to_string(*o);
        return {};
      },
      "");
}

// A decimal number (as "0.5" or "2e-3"): CLI11 would read "0x10" as 16 and
// take "" for no value at all.
CLI::Validator Decimal() {
  return CLI::Validator(
      [](std::string& sTexto) -> std::string {
        double f = 0;
        const char* pFin = sTexto.data() + sTexto.size();
        const auto [p, ec] = std::from_chars(sTexto.data(), pFin, f);
        if (sTexto.empty() || ec != std::errc() || p != pFin) {
          return Citado(sTexto) + " no es un numero decimal";
        }
        return {};
      },
      "");
}

// A file to write. An empty name is most likely a variable left unset, and
// a name that starts with '-' the next option taken for the file's name.
CLI::Validator Ruta(const char* sOpcion) {
  return CLI::Validator(
      [sOpcion](std::string& sTexto) -> std::string {
        if (sTexto.empty()) return "se espera un nombre de archivo, no un texto vacio";
        if (sTexto[0] == '-' && sTexto != "-") {
          return Citado(sTexto) + " parece otra opcion, no un archivo; para un archivo que se " +
                 "llame asi, escriba " + sOpcion + "=./" + Escapado(sTexto);
        }
        return {};
      },
      "");
}

// The long option that `sEscrita` most likely meant, or none.
std::optional<std::string> OpcionParecida(const CLI::App& oApp, std::string_view sEscrita) {
  constexpr std::size_t kEdiciones = 2;
  std::optional<std::string> oMejor;
  std::size_t iMenos = kEdiciones + 1;
  for (const CLI::Option* p : oApp.get_options()) {
    for (const std::string& sLarga : p->get_lnames()) {
      const std::size_t d = Ediciones(sEscrita, "--" + sLarga);
      if (d < iMenos) {
        iMenos = d;
        oMejor = "--" + sLarga;
      }
    }
  }
  return oMejor;
}

// An option given more times than it takes, in our words rather than the
// parser's; empty when none was.
std::string Repetida(const CLI::App& oApp) {
  for (const CLI::Option* p : oApp.get_options()) {
    if (p->get_multi_option_policy() != CLI::MultiOptionPolicy::Throw) continue;
    if (p->get_items_expected_max() != 1 || p->count() < 2) continue;
    return "la opcion " + p->get_name() + " se da " + std::to_string(p->count()) +
           " veces y admite una sola";
  }
  return {};
}

// What was left over: an option that does not exist, named as such, or a
// second settings file.
std::string Sobrantes(const CLI::App& oApp) {
  const std::vector<std::string> oResto = oApp.remaining();
  for (const std::string& s : oResto) {
    if (s.size() < 2 || s[0] != '-') continue;
    const std::string sNombre = s.substr(0, s.find('='));
    const std::optional<std::string> o = OpcionParecida(oApp, sNombre);
    return "opcion desconocida " + Citado(sNombre) + (o ? " (quiza quiso decir " + *o + ")" : "");
  }
  if (oResto.empty()) return {};
  return Citado(oResto.front()) + " sobra: se espera un solo archivo de ajustes";
}

// "KEY=VALUE" with KEY one of the 22 settings and VALUE a 32-bit integer.
std::string AnalizarAjuste(const std::string& sTexto, Opciones& o) {
  const std::size_t iIgual = sTexto.find('=');
  if (iIgual == std::string::npos) return "--set " + Escapado(sTexto) + ": se espera CLAVE=VALOR";
  const std::string sClave = sTexto.substr(0, iIgual);
  const std::string sValor = sTexto.substr(iIgual + 1);
  if (IndiceClave(sClave) < 0) {
    return "--set " + Escapado(sTexto) + ": la clave " + Citado(sClave) + " no existe" +
           QuizaQuisoDecir(sClave);
  }
  const auto oValor = NumeroExacto<std::int32_t>(std::string_view(sTexto).substr(iIgual + 1));
  if (!oValor) {
    return "--set " + Escapado(sTexto) + ": el valor " + Citado(sValor) +
           " no es un entero de 32 bits (-2147483648 a 2147483647)";
  }
  o.oAjustes.emplace_back(sClave, *oValor);
  return {};
}

// "I/T" with 0 <= I < T.
std::string AnalizarFragmento(const std::string& sTexto, Opciones& o) {
  const std::size_t iBarra = sTexto.find('/');
  const auto oI = iBarra == std::string::npos
                      ? std::nullopt
                      : NumeroExacto<std::uint64_t>(sTexto.substr(0, iBarra));
  const auto oT = iBarra == std::string::npos
                      ? std::nullopt
                      : NumeroExacto<std::uint64_t>(sTexto.substr(iBarra + 1));
  if (!oI || !oT || *oT == 0 || *oI >= *oT || *oT > kMaxFragmentos) {
    return "--shard " + Escapado(sTexto) +
           ": se espera I/T con 0 <= I < T <= " + std::to_string(kMaxFragmentos);
  }
  o.oFragmento = {*oI, *oT};
  return {};
}

// The seeds S..S+K-1 of --replicates K are seeds (checked without wrapping).
// Without --seed the first seed is the clock's, known only when the sweep
// starts, and checked then.
std::string UltimaSemilla(const Opciones& o) {
  const std::uint64_t iPrimera = o.oSemilla.value_or(0);
  if (*o.oReplicas <= kSemillas - iPrimera) return {};
  return "--replicates " + std::to_string(*o.oReplicas) + " desde la semilla " +
         std::to_string(iPrimera) + " pasa de la ultima semilla, 4294967295: como mucho " +
         std::to_string(kSemillas - iPrimera);
}

// ---------------------------------------------------------------------------
// An experiment's options: declared, read and checked here, apart from the
// rest.

constexpr const char* kOpcionesDeExperimento[] = {
    "--vary",     "--design",      "--sample",    "--design-seed",    "--print-design",
    "--output",   "--resume",      "--overwrite", "--aggregate",      "--curves",
    "--progress", "--no-progress", "--until-ci",  "--until-ci-share", "--log-x",
    "--sobol",    "--morris",      "--levels",    "--bootstrap",      "--sensitivity"};

struct TextosDeExperimento {
  std::vector<std::string> sVariaciones;
  std::optional<std::string> oAnchoIc, oAnchoNunca;  // --until-ci, --until-ci-share
  bool bProgreso = false, bSinProgreso = false;
};

void DeclararExperimento(CLI::App& oApp, OpcionesDeExperimento& e, TextosDeExperimento& t) {
  oApp.add_option("--vary", t.sVariaciones,
                  "experiment: vary a setting over V1,V2,... or FIRST:LAST[:STEP] (repeatable; "
                  "the full grid, the last --vary fastest)")
      ->type_name("KEY=LIST")
      ->allow_extra_args(false);
  oApp.add_option("--design", e.sDiseno,
                  "experiment: the points of FILE (CSV: a header of keys, a row a point)")
      ->check(Ruta("--design"))
      ->type_name("FILE");
  oApp.add_option("--sample", e.oMuestra,
                  "experiment: a Latin hypercube of N points over the --vary KEY=LO:HI ranges")
      ->transform(Natural<std::uint64_t>(1, kMaxPuntosDeMuestra))
      ->type_name("N");
  oApp.add_option(
          "--design-seed", e.oSemillaDiseno,
          "seed of the --sample, --sobol and --morris draws and of the bootstrap (default 0)")
      ->transform(Natural<std::uint64_t>())
      ->type_name("D");
  oApp.add_flag("--print-design", e.bMostrarDiseno,
                "write the experiment's points as a --design file and stop");
  oApp.add_option("--output", e.sSalida,
                  "write an experiment's rows to FILE as runs finish (and FILE.manifest; "
                  "FILE.lock while it runs: one process at a time)")
      ->check(Ruta("--output"))
      ->type_name("FILE");
  oApp.add_flag("--resume", e.bReanudar,
                "go on with the experiment whose rows --output FILE holds");
  oApp.add_flag("--overwrite", e.bSobrescribir,
                "start again over the rows of an unfinished experiment in --output FILE");
  oApp.add_option("--aggregate", e.sAgregado,
                  "write a row per point (means, 95% intervals) to FILE (CSV); with "
                  "--aggregate-rows, of those rows")
      ->check(Ruta("--aggregate"))
      ->type_name("FILE");
  oApp.add_option("--curves", e.sCurvas, "write each point's exact survival curve to FILE (CSV)")
      ->check(Ruta("--curves"))
      ->type_name("FILE");
  oApp.add_option("--aggregate-rows", e.sFilasAAgregar,
                  "aggregate the experiment rows of FILE (merged shards; - stdin) and stop")
      ->check(Ruta("--aggregate-rows"))
      ->type_name("FILE");
  oApp.add_flag("--progress", t.bProgreso,
                "sweep or experiment: progress as plain lines on standard error every few seconds");
  oApp.add_flag("--no-progress", t.bSinProgreso,
                "sweep or experiment: no progress (shown by default when standard error is a "
                "terminal)");
  oApp.add_option("--sobol", e.oSobol,
                  "experiment: Sobol' indices from Saltelli's design of N base rows (N(k+2) "
                  "points) over the --vary KEY=LO:HI ranges")
      ->transform(Natural<std::uint64_t>(1))
      ->type_name("N");
  oApp.add_option("--morris", e.oMorris,
                  "experiment: Morris screening from R trajectories (R(k+1) points) over the "
                  "--vary KEY=LO:HI ranges")
      ->transform(Natural<std::uint64_t>(1))
      ->type_name("R");
  oApp.add_option("--levels", e.oNiveles, "the levels of --morris's grid (even; default 4)")
      ->transform(Natural<std::uint32_t>(2))
      ->type_name("P");
  oApp.add_option("--bootstrap", e.oRemuestras,
                  "resamples of the indices' 95% intervals (default 1000; 0: none)")
      ->transform(Natural<std::uint32_t>(0, kMaxRemuestras))
      ->type_name("B");
  oApp.add_option("--sensitivity", e.sSensibilidad,
                  "write the --sobol or --morris indices, a row per response and key, to FILE "
                  "(CSV); with --sensitivity-rows, of those rows")
      ->check(Ruta("--sensitivity"))
      ->type_name("FILE");
  oApp.add_option("--sensitivity-rows", e.sFilasDeSensibilidad,
                  "the indices of the --sobol or --morris experiment rows of FILE (merged "
                  "shards; - stdin) and stop")
      ->check(Ruta("--sensitivity-rows"))
      ->type_name("FILE");
  oApp.add_option("--until-ci", t.oAnchoIc,
                  "experiment: runs at each point, fixed by a pilot of 20, for the 95% interval "
                  "of ends_after to be about W wide (--replicates: the most)")
      ->check(Decimal())
      ->type_name("W");
  oApp.add_option("--until-ci-share", t.oAnchoNunca,
                  "experiment: the same for the never-end share's 95% interval, V wide (0 < V <= "
                  "1)")
      ->check(Decimal())
      ->type_name("V");
  oApp.add_flag("--log-x", e.bLogX,
                "experiment --plot: the first key on a log axis (by default when its values are "
                "positive and span 100 times or more)");
}

// A plain decimal number ("2", "0.5", "1e-2"), as written; none for
// anything else (hex, "inf", blanks, an empty text).
std::optional<double> NumeroDecimal(const std::string& s) {
  double f = 0;
  const char* pFin = s.data() + s.size();
  const auto [p, ec] = std::from_chars(s.data(), pFin, f, std::chars_format::general);
  if (s.empty() || ec != std::errc() || p != pFin || !std::isfinite(f)) return std::nullopt;
  return f;
}

// The widths asked for, named as they were written: W > 0 lines, 0 < V <= 1.
std::string DeLosObjetivos(const TextosDeExperimento& t, const OpcionesDeExperimento& e) {
  if (e.oAnchoIc && !(*e.oAnchoIc > 0)) {
    return "--until-ci " + *t.oAnchoIc + ": se espera un ancho mayor que 0";
  }
  if (e.oAnchoNunca && (!(*e.oAnchoNunca > 0) || !(*e.oAnchoNunca <= 1))) {
    return "--until-ci-share " + *t.oAnchoNunca +
           ": se espera un ancho de la parte, mayor que 0 y hasta 1";
  }
  return {};
}

// Reads the texts of the options into e; the first thing wrong, or empty.
std::string LeerExperimento(const TextosDeExperimento& t, OpcionesDeExperimento& e,
                            Progreso& eProgreso) {
  for (const std::string& s : t.sVariaciones) {
    std::string sError;
    std::optional<Variacion> v = AnalizarVariacion(s, sError);
    if (!v) return sError;
    for (const Variacion& w : e.oVariaciones) {
      if (w.sClave == v->sClave) return "--vary " + Escapado(s) + ": la clave ya se varia";
    }
    e.oVariaciones.push_back(std::move(*v));
  }
  for (const auto& [pTexto, pAncho, sOpcion, sQue] :
       {std::tuple{&t.oAnchoIc, &e.oAnchoIc, "--until-ci", "un ancho mayor que 0"},
        std::tuple{&t.oAnchoNunca, &e.oAnchoNunca, "--until-ci-share",
                   "un ancho de la parte, mayor que 0 y hasta 1"}}) {
    if (!*pTexto) continue;
    *pAncho = NumeroDecimal(**pTexto);
    if (!*pAncho) {
      return std::string(sOpcion) + " " + Citado(**pTexto) +
             ": no es un numero decimal (se espera " + sQue + ")";
    }
  }
  if (std::string s = DeLosObjetivos(t, e); !s.empty()) return s;
  if (t.bProgreso && t.bSinProgreso) return "--progress y --no-progress se excluyen";
  if (t.bProgreso) eProgreso = Progreso::kLineas;
  if (t.bSinProgreso) eProgreso = Progreso::kNada;
  return {};
}

using Pregunta = std::function<bool(const char*)>;  // was this option given?

// The rows of an experiment with targets aggregate as it did with the same
// --until-ci, --until-ci-share and --replicates; --seed and --replicates
// say which seeds every point holds (else those of the first point).
std::string DeFilasAAgregar(const Pregunta& Dado) {
  for (const char* s : kOpcionesDeExperimento) {
    const std::string_view v(s);
    if (Dado(s) && v != "--aggregate" && v != "--until-ci" && v != "--until-ci-share") {
      return std::string(s) + " no se combina con --aggregate-rows";
    }
  }
  if ((Dado("--until-ci") || Dado("--until-ci-share")) && !Dado("--replicates")) {
    return "--aggregate-rows: --until-ci o --until-ci-share van con --replicates K, los de sus "
           "filas";
  }
  for (const char* s : {"--summary", "--plot", "--fates", "--stats", "--map", "--shard", "--check",
                        "--print-settings", "--sensitivity-rows"}) {
    if (Dado(s)) return std::string(s) + " no se combina con --aggregate-rows";
  }
  return {};
}

// Standard output holds one thing: the run's text, a sweep's rows or one
// file, never two glued together.
std::string EnLaSalidaEstandar(const Opciones& o) {
  const char* sAntes = nullptr;
  for (const auto& [sOpcion, pRuta] : ArchivosPedidos(o)) {
    if (*pRuta != "-") continue;
    const std::string sCual = std::string(sOpcion) + " -: ";
    if (o.oReplicas)
      return sCual + "la salida estandar lleva las filas del barrido; use un archivo";
    if (!o.bSilencio)
      return sCual + "la salida estandar lleva el texto de la corrida; use -q o un archivo";
    if (sAntes != nullptr) {
      return sCual + "la salida estandar ya es la de " + sAntes +
             "; use un archivo para uno de los dos";
    }
    sAntes = sOpcion;
  }
  return {};
}

std::string DeLaMuestra(const OpcionesDeExperimento& e) {
  if (e.oVariaciones.empty()) return "--sample necesita --vary CLAVE=MIN:MAX";
  if (*e.oMuestra > kMaxPuntosDeMuestra) {
    return "--sample " + std::to_string(*e.oMuestra) + ": a lo sumo " +
           std::to_string(kMaxPuntosDeMuestra) + " puntos";
  }
  for (const Variacion& v : e.oVariaciones) {
    if (!v.bRango) return "--sample: --vary " + v.sClave + " se escribe MIN:MAX";
    // A range written downwards would be sampled upwards all the same.
    if (v.bBajando) {
      return "--sample: --vary " + v.sClave + "=" + std::to_string(v.iHasta) + ":" +
             std::to_string(v.iDesde) + " se escribe MIN:MAX (" + v.sClave + "=" +
             std::to_string(v.iDesde) + ":" + std::to_string(v.iHasta) + ")";
    }
  }
  return {};
}

std::string DeLaRejilla(const OpcionesDeExperimento& e) {
  long double fPuntos = 1;  // the grid's size, without wrapping
  for (const Variacion& v : e.oVariaciones) {
    if (v.bSoloMuestra) {
      return "--vary " + v.sClave + ": mas de " + std::to_string(kMaxValoresDeVariacion) +
             " valores para una rejilla (con --sample N se toman N)";
    }
    fPuntos *= static_cast<long double>(v.oValores.size());
  }
  if (fPuntos > static_cast<long double>(kMaxPuntos)) {
    return "--vary: la rejilla tiene mas de " + std::to_string(kMaxPuntos) + " puntos";
  }
  return {};
}

// --sobol N or --morris R over the --vary ranges.
std::string DeLaSensibilidad(const Pregunta& Dado, const OpcionesDeExperimento& e) {
  if (!e.Sensibilidad()) {
    for (const char* s : {"--levels", "--bootstrap", "--sensitivity"}) {
      if (Dado(s)) return std::string(s) + " solo vale con --sobol o --morris";
    }
    return {};
  }
  const char* sMetodo = e.oSobol ? "--sobol" : "--morris";
  if (e.oSobol && e.oMorris) return "--sobol y --morris se excluyen";
  if (e.oVariaciones.empty()) return std::string(sMetodo) + " necesita --vary CLAVE=MIN:MAX";
  // A point's responses are its aggregate's, of a fixed number of runs.
  for (const char* s : {"--sample", "--until-ci", "--until-ci-share", "--log-x"}) {
    if (Dado(s)) return std::string(s) + " no se combina con " + sMetodo;
  }
  if (Dado("--levels") && !e.oMorris) return "--levels solo vale con --morris";
  for (const Variacion& v : e.oVariaciones) {
    if (!v.bRango) return std::string(sMetodo) + ": --vary " + v.sClave + " se escribe MIN:MAX";
    if (v.bBajando) {
      return std::string(sMetodo) + ": --vary " + v.sClave + "=" + std::to_string(v.iHasta) + ":" +
             std::to_string(v.iDesde) + " se escribe MIN:MAX (" + v.sClave + "=" +
             std::to_string(v.iDesde) + ":" + std::to_string(v.iHasta) + ")";
    }
  }
  if (!e.sSensibilidad.empty() && Dado("--shard")) {
    return "--sensitivity no se combina con --shard: los indices de los fragmentos juntos salen "
           "de sus filas, con --sensitivity-rows";
  }
  return {};
}

std::string DelDiseno(const Pregunta& Dado, const OpcionesDeExperimento& e) {
  if (!e.oVariaciones.empty() && !e.sDiseno.empty()) return "--vary y --design se excluyen";
  for (const char* s : {"--fates", "--stats", "--from-cycle", "--until-steady", "--map", "--check",
                        "--print-settings"}) {
    if (Dado(s)) return std::string(s) + " no se combina con un experimento (--vary, --design)";
  }
  if (std::string s = DeLaSensibilidad(Dado, e); !s.empty() || e.Sensibilidad()) return s;
  if (e.oMuestra) return DeLaMuestra(e);
  if (e.oSemillaDiseno) return "--design-seed solo vale con --sample, --sobol o --morris";
  return DeLaRejilla(e);
}

// --sensitivity-rows FILE: the design's options, the indices' files, and
// nothing that runs a world.
std::string DeLasOpcionesDeFilasDeSensibilidad(const Pregunta& Dado,
                                               const OpcionesDeExperimento& e) {
  for (const char* s : kOpcionesDeExperimento) {
    const std::string_view v(s);
    if (Dado(s) && v != "--vary" && v != "--sobol" && v != "--morris" && v != "--levels" &&
        v != "--design-seed" && v != "--bootstrap" && v != "--sensitivity") {
      return std::string(s) + " no se combina con --sensitivity-rows";
    }
  }
  for (const char* s : {"--replicates", "--seed", "--summary", "--fates", "--stats", "--map",
                        "--shard", "--check", "--print-settings", "--aggregate-rows", "--set"}) {
    if (Dado(s)) return std::string(s) + " no se combina con --sensitivity-rows";
  }
  if (!e.Sensibilidad()) {
    return "--sensitivity-rows necesita las opciones del diseno: --sobol N o --morris R con "
           "sus --vary";
  }
  return DeLaSensibilidad(Dado, e);
}

std::string DeFilasDeSensibilidad(const Pregunta& Dado, const Opciones& o) {
  const OpcionesDeExperimento& e = o.oExperimento;
  if (std::string s = DeLasOpcionesDeFilasDeSensibilidad(Dado, e); !s.empty()) return s;
  // The indices go to standard output unless --sensitivity names a file.
  if (o.sGrafico == "-" && (e.sSensibilidad.empty() || e.sSensibilidad == "-")) {
    return "--plot -: la salida estandar lleva los indices; use un archivo para uno de los dos";
  }
  return {};
}

std::string DelDibujo(const Pregunta& Dado, const OpcionesDeExperimento& e) {
  if (!Dado("--plot")) return e.bLogX ? "--log-x necesita --plot" : std::string();
  if (e.bLogX && LaminaDelExperimento(e) == Lamina::kDosClaves) {
    return "--log-x no se combina con los mapas de dos claves: sus celdas van a la par";
  }
  if (Dado("--shard")) {
    return "--plot no se combina con --shard: un fragmento no tiene todos los puntos";
  }
  if (e.Sensibilidad()) return {};
  if (LaminaDelExperimento(e) == Lamina::kCurvas) return {};
  std::uint64_t iPuntos = 1;
  for (const Variacion& v : e.oVariaciones) iPuntos *= v.oValores.size();
  if (iPuntos > kMaxPuntosDibujados) {
    return "--plot: a lo sumo " + std::to_string(kMaxPuntosDibujados) +
           " puntos en una rejilla de una o dos claves";
  }
  return {};
}

std::string DeLasSalidas(const Pregunta& Dado, const OpcionesDeExperimento& e) {
  if (e.bReanudar && e.sSalida.empty()) return "--resume necesita --output FILE";
  if (e.bReanudar && e.sSalida == "-") {
    return "--resume necesita --output FILE, no la salida estandar";
  }
  if (e.bReanudar && !TieneManifiesto(e.sSalida)) {
    return "--resume --output " + e.sSalida +
           ": no es un archivo regular, y no guarda filas que retomar";
  }
  if (e.bSobrescribir && (e.sSalida.empty() || e.sSalida == "-")) {
    return "--overwrite necesita --output FILE";
  }
  if (e.bSobrescribir && e.bReanudar) return "--overwrite y --resume se excluyen";
  if (!e.sAgregado.empty() && Dado("--shard")) {
    return "--aggregate no se combina con --shard: el agregado de los fragmentos juntos sale de "
           "sus filas, con --aggregate-rows";
  }
  return DelDibujo(Dado, e);
}

// A target takes a pilot and a second stage at least as large.
std::string ReplicasConObjetivo(const Opciones& o) {
  if (o.oReplicas && *o.oReplicas >= kMinimoConObjetivo) return {};
  const char* sCual = o.oExperimento.oAnchoIc ? "--until-ci" : "--until-ci-share";
  return std::string(sCual) + " necesita --replicates K de " + std::to_string(kMinimoConObjetivo) +
         " o mas (las replicas como mucho: " + std::to_string(kPiloto) +
         " de piloto y al menos otras tantas)";
}

// Standard output holds one CSV: an experiment's rows, unless --output
// sends them to a file, and then one file at most.
std::string EnLaSalidaDelExperimento(const Opciones& o) {
  const OpcionesDeExperimento& e = o.oExperimento;
  const bool bFilas = e.sSalida.empty() || e.sSalida == "-";
  const char* sAntes = nullptr;
  for (const auto& [sOpcion, pRuta] :
       {std::pair{"--aggregate", &e.sAgregado}, std::pair{"--curves", &e.sCurvas},
        std::pair{"--sensitivity", &e.sSensibilidad}, std::pair{"--summary", &o.sResumen},
        std::pair{"--plot", &o.sGrafico}}) {
    if (*pRuta != "-") continue;
    const std::string sCual = std::string(sOpcion) + " -: ";
    if (bFilas) {
      return sCual +
             "la salida estandar lleva las filas del experimento; use un archivo (o "
             "--output FILE para las filas)";
    }
    if (sAntes != nullptr) {
      return sCual + "la salida estandar ya es la de " + sAntes +
             "; use un archivo para uno de los dos";
    }
    sAntes = sOpcion;
  }
  return {};
}

std::string DeLasReplicas(const Pregunta& Dado, const Opciones& o) {
  const OpcionesDeExperimento& e = o.oExperimento;
  if (e.ConObjetivo()) {
    const char* sCual = e.oAnchoIc ? "--until-ci" : "--until-ci-share";
    if (std::string s = ReplicasConObjetivo(o); !s.empty()) return s;
    if (Dado("--shard")) return std::string(sCual) + " no se combina con --shard";
    if (e.bReanudar) return std::string(sCual) + " no se combina con --resume";
  }
  if (!o.oReplicas) return {};
  return UltimaSemilla(o);
}

std::string IncompatiblesDeExperimento(const CLI::App& oApp, const Opciones& o) {
  const Pregunta oDado = [&oApp](const char* sNombre) { return oApp.count(sNombre) > 0; };
  const OpcionesDeExperimento& e = o.oExperimento;
  if (!e.sFilasAAgregar.empty()) {
    if (std::string s = DeFilasAAgregar(oDado); !s.empty()) return s;
    if (e.ConObjetivo()) {
      if (std::string s = ReplicasConObjetivo(o); !s.empty()) return s;
    }
    return o.oReplicas ? UltimaSemilla(o) : std::string();
  }
  if (!e.sFilasDeSensibilidad.empty()) return DeFilasDeSensibilidad(oDado, o);
  if (!e.Activo()) {
    for (const char* s : kOpcionesDeExperimento) {
      // A sweep shows the same progress line.
      const bool bDelBarrido = std::string_view(s).ends_with("progress") && o.oReplicas;
      if (oDado(s) && !bDelBarrido) {
        return std::string(s) + " solo vale con --vary o --design" +
               (std::string_view(s).ends_with("progress") ? " (o --replicates)" : "");
      }
    }
    return {};
  }
  for (const auto& oRevisar :
       {std::function<std::string()>([&] { return DelDiseno(oDado, e); }),
        std::function<std::string()>([&] { return DeLasSalidas(oDado, e); }),
        std::function<std::string()>([&] { return DeLasReplicas(oDado, o); }),
        std::function<std::string()>([&] { return EnLaSalidaDelExperimento(o); })}) {
    if (std::string s = oRevisar(); !s.empty()) return s;
  }
  return {};
}

// ---------------------------------------------------------------------------

// Combinations that make no sense, said plainly.
std::string Incompatibles(const CLI::App& oApp, const Opciones& o) {
  const auto Dado = [&oApp](const char* sNombre) { return oApp.count(sNombre) > 0; };
  if (std::string s = IncompatiblesDeExperimento(oApp, o);
      !s.empty() || o.oExperimento.Activo() || !o.oExperimento.sFilasAAgregar.empty() ||
      !o.oExperimento.sFilasDeSensibilidad.empty()) {
    return s;
  }
  if (o.oMaxCiclos && o.iDesdeCiclo > *o.oMaxCiclos) {
    return "--from-cycle " + std::to_string(o.iDesdeCiclo) + " pasa de --max-cycles " +
           std::to_string(*o.oMaxCiclos);
  }
  if (o.oReplicas) {
    for (const char* s : {"--fates", "--stats", "--summary", "--from-cycle", "--max-cycles",
                          "--until-steady", "--map", "--check", "--print-settings"}) {
      if (Dado(s)) return std::string(s) + " no se combina con --replicates";
    }
    if (std::string s = UltimaSemilla(o); !s.empty()) return s;
  } else {
    for (const char* s : {"--jobs", "--shard"}) {
      if (Dado(s)) return std::string(s) + " solo vale con --replicates";
    }
  }
  if (o.bRevisar && o.bMostrarAjustes) return "--check y --print-settings se excluyen";
  return EnLaSalidaEstandar(o);
}

}  // namespace

// Said after the options in --help, as in the README and the man page.
constexpr char kPieDeAyuda[] =
    "A FILE of - is standard output, for one file of a quiet run (-q). --check and\n"
    "--print-settings build no world: files and run options beside them are ignored,\n"
    "with a warning.\n"
    "\n"
    "Refused combinations (status 2):\n"
    "  a sweep (--replicates without --vary or --design) with --fates, --stats,\n"
    "    --summary, --map, -n, --from-cycle, --until-steady, --check or\n"
    "    --print-settings\n"
    "  an experiment (--vary or --design) with --fates, --stats, --map,\n"
    "    --from-cycle, --until-steady, --check or --print-settings\n"
    "  -j or --shard without --replicates, --vary or --design\n"
    "  --check with --print-settings\n"
    "  --from-cycle K with -n N below K\n"
    "  a FILE of - without -q, in a sweep or an experiment whose rows are on standard\n"
    "    output, or for two files at once\n"
    "  a FILE that starts with -: most likely the next option taken as a name (write\n"
    "    --fates=./-q for a file so named)\n"
    "  a FILE that is the settings file, a file the run reads (--design,\n"
    "    --aggregate-rows, --sensitivity-rows), standard output's file or another\n"
    "    FILE (the same file by any name: a symbolic link, a hard link, a bind mount;\n"
    "    --output FILE also writes FILE.manifest), a regular file with more than one\n"
    "    name (hard links), a folder, a socket or a block device (a character device\n"
    "    such as /dev/null may take several)\n"
    "  an empty value, as an unset variable in a script gives (--summary \"\",\n"
    "    --shard \"\")\n"
    "  seeds past 4294967295 (--seed S with --replicates K above 4294967296 - S)\n"
    "\n"
    "Exit status: 0 done; 1 the settings file cannot be read; 2 refused settings or\n"
    "options; 3 not enough memory; 4 an output failed; 128 + N stopped by signal N.\n";

const char* LineaDeUso() {
  return "Usage: quimeral [OPTION]... [SETTINGS_FILE]\nTry 'quimeral --help' for more.";
}

Resultado Analizar(int argc, const char* const* argv, Opciones& o) {
  const auto Rechazo = [](std::string s) {
    return Resultado::Fallo(Estado::kRechazado, std::move(s));
  };
  CLI::App oApp{
      "Builds a random world from SETTINGS_FILE (default Quimeral.ini) and runs its survival "
      "cycles until no organism lives. Survivors lines are numbered from 0: line k is the one "
      "printed after k cycles.",
      "quimeral"};
  oApp.set_version_flag("--version", kVersion);
  oApp.footer(kPieDeAyuda);
  oApp.get_formatter()->column_width(28);
  // Left over arguments are told apart after parsing: an unknown option is
  // named, with the one most likely meant.
  oApp.allow_extras();
  std::vector<std::string> oAjustes;
  std::string sFragmento;
  oApp.add_option("SETTINGS_FILE", o.sArchivo, "the settings file (default Quimeral.ini)")
      ->check(CLI::Validator(
          [](const std::string& s) {
            return s.empty() ? "se espera un nombre de archivo, no un texto vacio" : "";
          },
          ""));
  oApp.add_option("-s,--seed", o.oSemilla,
                  "seed the generator with N (0 to 4294967295) instead of the next clock second; "
                  "seeds that differ only in their top bit give the same world")
      ->transform(Natural<std::uint32_t>())
      ->type_name("N");
  oApp.add_option("--set", oAjustes, "set a setting after the file is read (repeatable)")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false);
  oApp.add_flag("--check", o.bRevisar,
                "check the settings file only: warnings, broken rules, memory");
  oApp.add_flag("--print-settings", o.bMostrarAjustes,
                "write the settings in effect as a settings file and stop");
  oApp.add_option("-n,--max-cycles", o.oMaxCiclos, "run at most N cycles (up to line N)")
      ->transform(Natural<std::uint64_t>())
      ->type_name("N");
  oApp.add_flag("--until-steady", o.bHastaEstable,
                "stop at the first line from which every later line is the same");
  oApp.add_option("--from-cycle", o.iDesdeCiclo,
                  "print the survivors lines from line K on (worked out from the fates)")
      ->transform(Natural<std::uint64_t>())
      ->type_name("K");
  oApp.add_flag("-q,--quiet", o.bSilencio,
                "print nothing on standard output; with no cap, stop when steady (a sweep's or "
                "experiment's rows are printed all the same)");
  oApp.add_option("--summary", o.sResumen, "write a JSON summary of the run to FILE")
      ->check(Ruta("--summary"))
      ->type_name("FILE");
  oApp.add_option("--fates", o.sDestinos, "write each organism's fate to FILE (CSV)")
      ->check(Ruta("--fates"))
      ->type_name("FILE");
  oApp.add_option("--stats", o.sEstadisticas, "write statistics per survivors line to FILE (CSV)")
      ->check(Ruta("--stats"))
      ->type_name("FILE");
  oApp.add_option("--map", o.sMapa, "draw the world and the fates as an SVG picture in FILE")
      ->check(Ruta("--map"))
      ->type_name("FILE");
  oApp.add_option("--plot", o.sGrafico,
                  "plot the living per line (a sweep: survival; an experiment: its points) in FILE "
                  "(SVG)")
      ->check(Ruta("--plot"))
      ->type_name("FILE");
  oApp.add_option("--replicates", o.oReplicas,
                  "sweep: K worlds with seeds S..S+K-1 (S from --seed, else the clock); one CSV "
                  "row per seed on standard output; in an experiment, the seeds of every point")
      ->transform(Natural<std::uint64_t>(1, kSemillas))
      ->type_name("K");
  oApp.add_option("-j,--jobs", o.iHilos,
                  "threads for a sweep or an experiment (default and at most: every core, one a "
                  "world; fewer when their worlds do not fit in memory together)")
      ->transform(Natural<std::size_t>(1))
      ->type_name("N");
  oApp.add_option("--shard", sFragmento, "only the I-th of T shares of the sweep's seeds")
      ->type_name("I/T");
  TextosDeExperimento oTextos;
  DeclararExperimento(oApp, o.oExperimento, oTextos);
  // For scripts, not in --help's list: which files a run would read.
  oApp.add_flag("--list-inputs", o.bListarEntradas,
                "print every file the run would read, one a line, and stop")
      ->group("");
  try {
    oApp.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    o.sRespuesta = oApp.help();
    return {};
  } catch (const CLI::CallForVersion&) {
    o.sRespuesta = std::string(kVersion) + "\n";
    return {};
  } catch (const CLI::ArgumentMismatch& e) {
    const std::string s = Repetida(oApp);
    return Rechazo(s.empty() ? e.what() : s);
  } catch (const CLI::ParseError& e) {
    return Rechazo(e.what());
  }
  std::string sError;
  if (sError = Sobrantes(oApp); !sError.empty()) return Rechazo(std::move(sError));
  for (const std::string& s : oAjustes) {
    if (sError = AnalizarAjuste(s, o); !sError.empty()) return Rechazo(std::move(sError));
  }
  if (oApp.count("--shard") > 0) {
    if (sError = AnalizarFragmento(sFragmento, o); !sError.empty())
      return Rechazo(std::move(sError));
  }
  if (sError = LeerExperimento(oTextos, o.oExperimento, o.eProgreso); !sError.empty()) {
    return Rechazo(std::move(sError));
  }
  if (o.oReplicas || o.oExperimento.Activo() || !o.oExperimento.sFilasDeSensibilidad.empty()) {
    o.bSilencio = true;
  }
  if (sError = Incompatibles(oApp, o); !sError.empty()) return Rechazo(std::move(sError));
  return {};
}

}  // namespace quimeral::lab
