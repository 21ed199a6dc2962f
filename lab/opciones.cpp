#include "lab/opciones.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "lab/experimentos/dibujo.h"
#include "settings/configuracion.h"

namespace quimeral::lab {

namespace {

constexpr char kVersion[] = "quimeral " QUIMERAL_VERSION;

template <typename T>
std::optional<T> Numero(const std::string& sTexto) {
  T v{};
  const char* pFin = sTexto.data() + sTexto.size();
  const auto [p, ec] = std::from_chars(sTexto.data(), pFin, v);
  if (ec != std::errc() || p != pFin || sTexto.empty()) return std::nullopt;
  return v;
}

// CLI11 reads numbers with strtoull in base 0, so "-3" would wrap around,
// "010" would be octal and too many digits would saturate. Only plain
// decimal digits of a value from iMinimo up that fits in T are taken, handed
// on in the one spelling CLI11 reads back as the same value.
template <typename T>
CLI::Validator Natural(T iMinimo = 0) {
  return CLI::Validator(
      [iMinimo](std::string& sTexto) -> std::string {
        const std::optional<T> o = Numero<T>(sTexto);
        if (!o || *o < iMinimo) {
          return "'" + sTexto + "' no es un entero de " + std::to_string(iMinimo) + " a " +
                 std::to_string(std::numeric_limits<T>::max());
        }
        sTexto = std::to_string(*o);
        return {};
      },
      "");
}

// "KEY=VALUE" with KEY one of the 22 settings and VALUE a 32-bit integer.
std::string AnalizarAjuste(const std::string& sTexto, Opciones& o) {
  const std::size_t iIgual = sTexto.find('=');
  if (iIgual == std::string::npos) return "--set " + sTexto + ": se espera CLAVE=VALOR";
  const std::string sClave = sTexto.substr(0, iIgual);
  const std::string sValor = sTexto.substr(iIgual + 1);
  if (IndiceClave(sClave) < 0) return "--set " + sTexto + ": la clave '" + sClave + "' no existe";
  const auto oValor = Numero<std::int32_t>(sValor);
  if (!oValor) {
    return "--set " + sTexto + ": el valor '" + sValor +
           "' no es un entero de 32 bits (-2147483648 a 2147483647)";
  }
  o.oAjustes.emplace_back(sClave, *oValor);
  return {};
}

// "I/T" with 0 <= I < T.
std::string AnalizarFragmento(const std::string& sTexto, Opciones& o) {
  const std::size_t iBarra = sTexto.find('/');
  const auto oI =
      iBarra == std::string::npos ? std::nullopt : Numero<std::uint64_t>(sTexto.substr(0, iBarra));
  const auto oT =
      iBarra == std::string::npos ? std::nullopt : Numero<std::uint64_t>(sTexto.substr(iBarra + 1));
  if (!oI || !oT || *oT == 0 || *oI >= *oT || *oT > kMaxFragmentos) {
    return "--shard " + sTexto +
           ": se espera I/T con 0 <= I < T <= " + std::to_string(kMaxFragmentos);
  }
  o.oFragmento = {*oI, *oT};
  return {};
}

// ---------------------------------------------------------------------------
// An experiment's options: declared, read and checked here, apart from the
// rest.

constexpr const char* kOpcionesDeExperimento[] = {
    "--vary",   "--design",    "--sample", "--design-seed", "--print-design", "--output",
    "--resume", "--aggregate", "--curves", "--progress",    "--no-progress",  "--until-ci"};

struct TextosDeExperimento {
  std::vector<std::string> sVariaciones;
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
      ->type_name("FILE");
  oApp.add_option("--sample", e.oMuestra,
                  "experiment: a Latin hypercube of N points over the --vary KEY=LO:HI ranges")
      ->transform(Natural<std::uint64_t>(1))
      ->type_name("N");
  oApp.add_option("--design-seed", e.oSemillaDiseno, "seed of the --sample draws (default 0)")
      ->transform(Natural<std::uint64_t>())
      ->type_name("D");
  oApp.add_flag("--print-design", e.bMostrarDiseno,
                "write the experiment's points as a --design file and stop");
  oApp.add_option("--output", e.sSalida, "write an experiment's rows to FILE as runs finish")
      ->type_name("FILE");
  oApp.add_flag("--resume", e.bReanudar,
                "go on with the experiment whose rows --output FILE holds");
  oApp.add_option("--aggregate", e.sAgregado,
                  "write a row per point (means, 95% intervals) to FILE (CSV); with "
                  "--aggregate-rows, of those rows")
      ->type_name("FILE");
  oApp.add_option("--curves", e.sCurvas, "write each point's exact survival curve to FILE (CSV)")
      ->type_name("FILE");
  oApp.add_option("--aggregate-rows", e.sFilasAAgregar,
                  "aggregate the experiment rows of FILE (merged shards; - stdin) and stop")
      ->type_name("FILE");
  oApp.add_flag("--progress", t.bProgreso,
                "experiment: progress as plain lines on standard error every few seconds");
  oApp.add_flag("--no-progress", t.bSinProgreso,
                "experiment: no progress (shown by default when standard error is a terminal)");
  oApp.add_option("--until-ci", e.oAnchoIc,
                  "experiment: add replicates in rounds until the 95% interval of ends_after is "
                  "at most W wide (--replicates: the most)")
      ->type_name("W");
}

// Reads the texts of the options into e; the first thing wrong, or empty.
std::string LeerExperimento(const TextosDeExperimento& t, OpcionesDeExperimento& e) {
  for (const std::string& s : t.sVariaciones) {
    std::string sError;
    std::optional<Variacion> v = AnalizarVariacion(s, sError);
    if (!v) return sError;
    for (const Variacion& w : e.oVariaciones) {
      if (w.sClave == v->sClave) return "--vary " + s + ": la clave ya se varia";
    }
    e.oVariaciones.push_back(std::move(*v));
  }
  if (t.bProgreso && t.bSinProgreso) return "--progress y --no-progress se excluyen";
  if (t.bProgreso) e.eProgreso = Progreso::kLineas;
  if (t.bSinProgreso) e.eProgreso = Progreso::kNada;
  return {};
}

using Pregunta = std::function<bool(const char*)>;  // was this option given?

std::string DeFilasAAgregar(const Pregunta& Dado) {
  for (const char* s : kOpcionesDeExperimento) {
    if (Dado(s) && std::string_view(s) != "--aggregate") {
      return std::string(s) + " no se combina con --aggregate-rows";
    }
  }
  for (const char* s : {"--replicates", "--seed", "--summary", "--plot", "--fates", "--stats",
                        "--map", "--shard", "--check", "--print-settings"}) {
    if (Dado(s)) return std::string(s) + " no se combina con --aggregate-rows";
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

std::string DelDiseno(const Pregunta& Dado, const OpcionesDeExperimento& e) {
  if (!e.oVariaciones.empty() && !e.sDiseno.empty()) return "--vary y --design se excluyen";
  for (const char* s : {"--fates", "--stats", "--from-cycle", "--until-steady", "--map", "--check",
                        "--print-settings"}) {
    if (Dado(s)) return std::string(s) + " no se combina con un experimento (--vary, --design)";
  }
  if (e.oMuestra) return DeLaMuestra(e);
  if (e.oSemillaDiseno) return "--design-seed solo vale con --sample";
  return DeLaRejilla(e);
}

std::string DelDibujo(const Pregunta& Dado, const OpcionesDeExperimento& e) {
  if (!Dado("--plot")) return {};
  if (Dado("--shard")) {
    return "--plot no se combina con --shard: un fragmento no tiene todos los puntos";
  }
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
  if (!e.sAgregado.empty() && Dado("--shard")) {
    return "--aggregate no se combina con --shard: el agregado de los fragmentos juntos sale de "
           "sus filas, con --aggregate-rows";
  }
  return DelDibujo(Dado, e);
}

std::string DeLasReplicas(const Pregunta& Dado, const Opciones& o) {
  const OpcionesDeExperimento& e = o.oExperimento;
  if (e.oAnchoIc) {
    if (!(*e.oAnchoIc > 0) || !std::isfinite(*e.oAnchoIc)) {
      return "--until-ci " + std::to_string(*e.oAnchoIc) + ": se espera un ancho mayor que 0";
    }
    if (!o.oReplicas) return "--until-ci necesita --replicates K (las replicas como mucho)";
    if (Dado("--shard")) return "--until-ci no se combina con --shard";
    if (e.bReanudar) return "--until-ci no se combina con --resume";
  }
  if (!o.oReplicas) return {};
  if (*o.oReplicas == 0) return "--replicates 0: se espera al menos 1";
  const std::uint64_t iPrimera = o.oSemilla.value_or(0);
  if (iPrimera + *o.oReplicas - 1 > std::numeric_limits<std::uint32_t>::max()) {
    return "--replicates " + std::to_string(*o.oReplicas) + " desde la semilla " +
           std::to_string(iPrimera) + " pasa de la ultima semilla, 4294967295";
  }
  return {};
}

std::string IncompatiblesDeExperimento(const CLI::App& oApp, const Opciones& o) {
  const Pregunta oDado = [&oApp](const char* sNombre) { return oApp.count(sNombre) > 0; };
  const OpcionesDeExperimento& e = o.oExperimento;
  if (!e.sFilasAAgregar.empty()) return DeFilasAAgregar(oDado);
  if (!e.Activo()) {
    for (const char* s : kOpcionesDeExperimento) {
      if (oDado(s)) return std::string(s) + " solo vale con --vary o --design";
    }
    return {};
  }
  for (const auto& oRevisar :
       {std::function<std::string()>([&] { return DelDiseno(oDado, e); }),
        std::function<std::string()>([&] { return DeLasSalidas(oDado, e); }),
        std::function<std::string()>([&] { return DeLasReplicas(oDado, o); })}) {
    if (std::string s = oRevisar(); !s.empty()) return s;
  }
  return {};
}

// ---------------------------------------------------------------------------

// Combinations that make no sense, said plainly.
std::string Incompatibles(const CLI::App& oApp, const Opciones& o) {
  const auto Dado = [&oApp](const char* sNombre) { return oApp.count(sNombre) > 0; };
  if (std::string s = IncompatiblesDeExperimento(oApp, o);
      !s.empty() || o.oExperimento.Activo() || !o.oExperimento.sFilasAAgregar.empty()) {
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
    if (*o.oReplicas == 0) return "--replicates 0: se espera al menos 1";
    const std::uint64_t iPrimera = o.oSemilla.value_or(0);
    if (iPrimera + *o.oReplicas - 1 > std::numeric_limits<std::uint32_t>::max()) {
      return "--replicates " + std::to_string(*o.oReplicas) + " desde la semilla " +
             std::to_string(iPrimera) + " pasa de la ultima semilla, 4294967295";
    }
  } else {
    for (const char* s : {"--jobs", "--shard"}) {
      if (Dado(s)) return std::string(s) + " solo vale con --replicates";
    }
  }
  if (o.bRevisar && o.bMostrarAjustes) return "--check y --print-settings se excluyen";
  return {};
}

}  // namespace

const char* LineaDeUso() {
  return "Usage: quimeral [OPTION]... [SETTINGS_FILE]\nTry 'quimeral --help' for more.";
}

Analisis Analizar(int argc, const char* const* argv, Opciones& o, std::string& sError) {
  CLI::App oApp{
      "Builds a random world from SETTINGS_FILE (default Quimeral.ini) and runs its survival "
      "cycles until no organism lives. Survivors lines are numbered from 0: line k is the one "
      "printed after k cycles.",
      "quimeral"};
  oApp.set_version_flag("--version", kVersion);
  oApp.get_formatter()->column_width(28);
  std::vector<std::string> oAjustes;
  std::string sFragmento;
  oApp.add_option("SETTINGS_FILE", o.sArchivo, "the settings file (default Quimeral.ini)");
  oApp.add_option("-s,--seed", o.oSemilla,
                  "seed the generator with N (0 to 4294967295) instead of the next clock second; "
                  "seeds that differ only in their top bit give the same world")
      ->transform(Natural<std::uint32_t>())
      ->type_name("N");
  oApp.add_option("--set", oAjustes, "set a setting after the file is read (repeatable)")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false);
  oApp.add_flag("--check", o.bRevisar, "check the settings file only: warnings and broken rules");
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
                "print nothing on standard output; with no cap, stop when steady");
  oApp.add_option("--summary", o.sResumen, "write a JSON summary of the run to FILE (- stdout)")
      ->type_name("FILE");
  oApp.add_option("--fates", o.sDestinos, "write each organism's fate to FILE (CSV)")
      ->type_name("FILE");
  oApp.add_option("--stats", o.sEstadisticas, "write statistics per survivors line to FILE (CSV)")
      ->type_name("FILE");
  oApp.add_option("--map", o.sMapa, "draw the world and the fates as an SVG picture in FILE")
      ->type_name("FILE");
  oApp.add_option("--plot", o.sGrafico,
                  "plot the living per line (a sweep: survival; an experiment: its points) in FILE "
                  "(SVG)")
      ->type_name("FILE");
  oApp.add_option("--replicates", o.oReplicas,
                  "sweep: K worlds with seeds S..S+K-1 (S from --seed, else the clock); one CSV "
                  "row per seed on standard output; in an experiment, the seeds of every point")
      ->transform(Natural<std::uint64_t>())
      ->type_name("K");
  oApp.add_option("-j,--jobs", o.iHilos, "threads for a sweep (default: every core)")
      ->transform(Natural<std::size_t>(1))
      ->type_name("N");
  oApp.add_option("--shard", sFragmento, "only the I-th of T shares of the sweep's seeds")
      ->type_name("I/T");
  TextosDeExperimento oTextos;
  DeclararExperimento(oApp, o.oExperimento, oTextos);
  try {
    oApp.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(oApp.help().c_str(), stdout);
    return Analisis::kRespondido;
  } catch (const CLI::CallForVersion&) {
    std::puts(kVersion);
    return Analisis::kRespondido;
  } catch (const CLI::ParseError& e) {
    sError = e.what();
    return Analisis::kError;
  }
  for (const std::string& s : oAjustes) {
    if (sError = AnalizarAjuste(s, o); !sError.empty()) return Analisis::kError;
  }
  if (!sFragmento.empty()) {
    if (sError = AnalizarFragmento(sFragmento, o); !sError.empty()) return Analisis::kError;
  }
  if (sError = LeerExperimento(oTextos, o.oExperimento); !sError.empty()) return Analisis::kError;
  if (o.oReplicas || o.oExperimento.Activo()) o.bSilencio = true;
  if (sError = Incompatibles(oApp, o); !sError.empty()) return Analisis::kError;
  return Analisis::kCorrer;
}

}  // namespace quimeral::lab
