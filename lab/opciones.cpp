/*
 * Turns the command line into an Opciones, or into one message that says why it is refused.
 * Analizar declares the options to CLI11, whose validators check single values during the parse;
 * the texts that need more reading are kept aside and read after it. Combinations come last, since
 * their checks look at the values those readings fill in, and they branch by mode: merged rows to
 * aggregate, merged rows for indices, an experiment, or a plain run or sweep. The checks share one
 * convention: an empty string means agreement, any other is the refusal, and the first refusal
 * ends the analysis.
 */
#include "lab/opciones.h"

#include <CLI/CLI.hpp>

#include <algorithm>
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
#include "common/traduccion.h"
#include "lab/experimentos/dibujo.h"
#include "lab/experimentos/manifiesto.h"
#include "lab/experimentos/objetivo.h"
#include "lab/experimentos/puntos_dibujados.h"
#include "lab/experimentos/sensibilidad.h"
#include "settings/configuracion.h"
#include "settings/revisor.h"

namespace quimeral::lab {

namespace {

// Adjacent literals are joined by the compiler, so QUIMERAL_VERSION has to be a macro that expands
// to a string literal.
constexpr char kVersion[] = "quimeral " QUIMERAL_VERSION;
// Seeds are 32-bit: 0 to 4294967295.
constexpr std::uint64_t kSemillas = std::uint64_t{1} << 32;

// CLI11 reads numbers with strtoull in base 0, so "-3" would wrap around,
// "010" would be octal and too many digits would saturate. Only plain
// decimal digits of a value from iMinimo to iMaximo are taken, handed on in
// the one spelling CLI11 reads back as the same value.
template <typename T>
CLI::Validator Natural(T iMinimo = 0, T iMaximo = std::numeric_limits<T>::max()) {
  // The bounds are captured by value because the option keeps the validator long after this call
  // returns. It must be attached with transform(), not check(): CLI11 gives a check a copy of the
  // text, and the rewriting below would be lost.
  return CLI::Validator(
      [iMinimo, iMaximo](std::string& sTexto) -> std::string {
        const std::optional<T> o = NumeroExacto<T>(sTexto);
        if (!o || *o < iMinimo || *o > iMaximo) {
          return Tr("{0} is not an integer from {1} to {2}", Citado(sTexto), iMinimo, iMaximo);
        }
        // CLI11 converts this text, not the one typed, so a leading zero or any other spelling
        // that base 0 would read differently is gone by then. An empty return is how a validator
        // accepts.
        sTexto = std::to_string(*o);
        return {};
      },
      "");
}

// A decimal number (as "0.5" or "2e-3"): CLI11 would read "0x10" as 16 and
// take "" for no value at all.
CLI::Validator Decimal() {
  // This validator leaves the text as it is, so it goes with check(). It accepts what from_chars
  // does, "inf" included; NumeroDecimal reads the same text later and refuses what is not finite.
  return CLI::Validator(
      [](std::string& sTexto) -> std::string {
        double f = 0;
        const char* pFin = sTexto.data() + sTexto.size();
        const auto [p, ec] = std::from_chars(sTexto.data(), pFin, f);
        // The whole text has to be consumed: "0x10" is read as 0 and stops at the x, so p falls
        // short of pFin. A number too large for a double, such as "1e999", comes back in ec.
        if (sTexto.empty() || ec != std::errc() || p != pFin) {
          return Tr("{0} is not a decimal number", Citado(sTexto));
        }
        return {};
      },
      "");
}

std::string SinNombre() { return Tr("a file name is expected, not an empty text"); }

// A file to write. An empty name is most likely a variable left unset, and
// a name that starts with '-' the next option taken for the file's name.
CLI::Validator Ruta(const char* sOpcion) {
  // sOpcion is captured as a bare pointer, so it must outlive the parse; the callers pass
  // literals. With --summary -q, the text is "-q" and the message proposes --summary=./-q.
  return CLI::Validator(
      [sOpcion](std::string& sTexto) -> std::string {
        // The empty text goes first, as the next test looks at the first character. A lone "-"
        // gets through, being the name of a standard stream.
        if (sTexto.empty()) return SinNombre();
        if (sTexto[0] == '-' && sTexto != "-") {
          return Tr(
              "{0} looks like another option, not a file; for a file so named, write "
              "{1}=./{2}",
              Citado(sTexto), sOpcion, Escapado(sTexto));
        }
        return {};
      },
      "");
}

// The long option that `sEscrita` most likely meant, or none.
std::optional<std::string> OpcionParecida(const CLI::App& oApp, std::string_view sEscrita) {
  // iMenos starts one above the limit, so a candidate has to score 2 or less to be taken at all.
  // The comparison is strict: of two names that score the same, the one met first stays.
  constexpr std::size_t kEdiciones = 2;
  std::optional<std::string> oMejor;
  std::size_t iMenos = kEdiciones + 1;
  for (const CLI::Option* p : oApp.get_options()) {
    for (const std::string& sLarga : p->get_lnames()) {
      // get_lnames() gives the names without their dashes, while sEscrita comes with the ones
      // typed, so they are put back before comparing.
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
    // An option with another policy settles repetition by itself. Flags, whose maximum is 0, and
    // options that take several items, such as --vary and --set, are passed over by the next test,
    // so that repeating them is not reported here.
    if (p->get_multi_option_policy() != CLI::MultiOptionPolicy::Throw) continue;
    if (p->get_items_expected_max() != 1 || p->count() < 2) continue;
    return Tr("{0} is given {1} times and takes only one", p->get_name(), p->count());
  }
  return {};
}

// The option a parser's message begins with ("--seed: ...", "check was
// ..."), by any of its names; none when it names none.
const CLI::Option* OpcionDelMensaje(const CLI::App& oApp, std::string_view sMensaje) {
  const CLI::Option* pMejor = nullptr;
  std::size_t iLargo = 0;
  const auto Probar = [&](const CLI::Option* p, const std::string& sNombre) {
    // The character after the name must be a colon or a blank: a message that begins
    // "--until-ci-share: " is then not taken for one about --until-ci, whose name is followed by
    // '-'. The size test comes before that character is read.
    const bool bEmpieza = sMensaje.starts_with(sNombre) && sMensaje.size() > sNombre.size() &&
                          (sMensaje[sNombre.size()] == ':' || sMensaje[sNombre.size()] == ' ');
    if (bEmpieza && sNombre.size() > iLargo) {
      pMejor = p;
      iLargo = sNombre.size();
    }
  };
  for (const CLI::Option* p : oApp.get_options()) {
    // Messages may write a name with its dashes or without them, so both spellings are tried, for
    // long names and for short ones.
    for (const std::string& s : p->get_lnames()) {
      Probar(p, s);
      Probar(p, "--" + s);
    }
    for (const std::string& s : p->get_snames()) {
      Probar(p, s);
      Probar(p, "-" + s);
    }
  }
  return pMejor;
}

// The value written after "NAME=" for a flag, as the command line has it.
std::string ValorDeLaBandera(const CLI::Option& oBandera, int argc, const char* const* argv) {
  // Starts at 1 to skip the program's name and stops at "--", after which nothing is an option.
  for (int i = 1; i < argc; ++i) {
    const std::string_view s(argv[i]);
    if (s == "--") break;
    for (const std::string& sLarga : oBandera.get_lnames()) {
      // The 3 is for the two dashes and the equals sign: in "--check=0" the name has 5 letters, so
      // the value begins at position 8 and is "0".
      if (s.starts_with("--" + sLarga + "=")) return std::string(s.substr(sLarga.size() + 3));
    }
  }
  return {};
}

// The parser's refusals in our words: an option given more times than it
// takes, one whose value is missing, a flag given a value.
std::string EnNuestrasPalabras(const CLI::App& oApp, const CLI::ParseError& e, int argc,
                               const char* const* argv) {
  // Repetition is looked up in the options' own counts, not in the message, and so comes before
  // any attempt to find the option by the text of the error.
  if (std::string s = Repetida(oApp); !s.empty()) return s;
  const CLI::Option* p = OpcionDelMensaje(oApp, e.what());
  if (p == nullptr) return Tr("the options cannot be read: {0}", e.what());
  // A maximum of 0 items marks a flag, and the complaint about it is then a value written after
  // '='. Anything else that reaches this point is told as a missing value, described by its
  // type_name, such as FILE or N.
  if (p->get_items_expected_max() == 0) {
    return Tr("{0} takes no value, and {1} was given", p->get_name(),
              Citado(ValorDeLaBandera(*p, argc, argv)));
  }
  return Tr("{0} needs a value, {1}", p->get_name(), p->get_type_name());
}

// What was left over: an option that does not exist, named as such, or a
// second settings file.
std::string Sobrantes(const CLI::App& oApp) {
  // Analizar calls allow_extras(), so the parser does not stop at what it cannot place; it is
  // judged here. Unknown options are looked for first, because naming a mistyped option helps more
  // than complaining of a surplus argument beside it.
  std::vector<std::string> oResto = oApp.remaining();
  // "--" ends the options, as everywhere: what follows it is no option,
  // however it is spelt. The parser keeps the first "--" among what it left
  // over; a later one is an argument like any other.
  const auto pFin = std::find(oResto.begin(), oResto.end(), "--");
  for (auto p = oResto.begin(); p != pFin; ++p) {
    const std::string& s = *p;
    // A lone "-" is an argument, not an option, and is left for the test on surplus files.
    if (s.size() < 2 || s[0] != '-') continue;
    // Cuts a value off the name, so "--sedd=3" is compared as "--sedd". With no '=', find gives
    // npos and substr keeps the whole text.
    const std::string sNombre = s.substr(0, s.find('='));
    const std::optional<std::string> o = OpcionParecida(oApp, sNombre);
    return o ? Tr("unknown option {0}; did you mean {1}?", Citado(sNombre), *o)
             : Tr("unknown option {0}", Citado(sNombre));
  }
  // The mark itself is no argument: were it left in, "quimeral a.ini --" would be refused as
  // having one file too many. Only the first one is removed.
  if (pFin != oResto.end()) oResto.erase(pFin);
  if (oResto.empty()) return {};
  return Tr("{0} is one too many: a single settings file is read", Citado(oResto.front()));
}

// "KEY=VALUE" with KEY one of the 22 settings and VALUE a 32-bit integer.
std::string AnalizarAjuste(const std::string& sTexto, Opciones& o) {
  // The cut is at the first '=', so "KEY=1=2" has the value "1=2" and is refused as no integer.
  // The key is looked up before the value is read, so a text wrong in both is reported for its
  // key.
  const std::size_t iIgual = sTexto.find('=');
  if (iIgual == std::string::npos) return Tr("--set {0}: KEY=VALUE is expected", Escapado(sTexto));
  const std::string sClave = sTexto.substr(0, iIgual);
  const std::string sValor = sTexto.substr(iIgual + 1);
  if (IndiceClave(sClave) < 0) {
    return Tr("--set {0}: no key {1}", Escapado(sTexto), Citado(sClave)) + QuizaQuisoDecir(sClave);
  }
  const auto oValor = NumeroExacto<std::int32_t>(std::string_view(sTexto).substr(iIgual + 1));
  if (!oValor) {
    return Tr("--set {0}: the value {1} is not a 32-bit integer (-2147483648 to 2147483647)",
              Escapado(sTexto), Citado(sValor));
  }
  // Pairs are appended in the order of the command line, and a key given twice is kept twice.
  o.oAjustes.emplace_back(sClave, *oValor);
  return {};
}

// "I/T" with 0 <= I < T.
std::string AnalizarFragmento(const std::string& sTexto, Opciones& o) {
  // Without a slash neither half is read: npos + 1 would wrap to 0 and the second half would be
  // the whole text again.
  const std::size_t iBarra = sTexto.find('/');
  const auto oI = iBarra == std::string::npos
                      ? std::nullopt
                      : NumeroExacto<std::uint64_t>(sTexto.substr(0, iBarra));
  const auto oT = iBarra == std::string::npos
                      ? std::nullopt
                      : NumeroExacto<std::uint64_t>(sTexto.substr(iBarra + 1));
  // The two optionals are tested before they are dereferenced. Shares count from 0, so 0/4 to 3/4
  // are taken, and 4/4 is refused like 0/0.
  if (!oI || !oT || *oT == 0 || *oI >= *oT || *oT > kMaxFragmentos) {
    return Tr("--shard {0}: I/T with 0 <= I < T <= {1} is expected", Escapado(sTexto),
              kMaxFragmentos);
  }
  o.oFragmento = {*oI, *oT};
  return {};
}

// The sentences that many refusals share.
std::string Excluyentes(const char* a, const char* b) {
  // The option names go in as arguments rather than inside the sentence, so one translation serves
  // every pair of options.
  return Tr("{0} and {1} exclude each other", a, b);
}
std::string NoSeCombina(const char* a, const char* b) {
  return Tr("{0} cannot be used with {1}", a, b);
}
std::string SoloVale(const char* a, const char* b) { return Tr("{0} only works with {1}", a, b); }
std::string Necesita(const char* a, const char* b) { return Tr("{0} needs {1}", a, b); }
// `sOpcion -` when `sAntes -` took standard output already.
std::string YaEsLaSalida(const char* sOpcion, const char* sAntes) {
  return Tr("{0} -: standard output is {1}'s already; use a file for one of the two", sOpcion,
            sAntes);
}

// The seeds S..S+K-1 of --replicates K are seeds (checked without wrapping).
// Without --seed the first seed is the clock's, known only when the sweep
// starts, and checked then.
std::string UltimaSemilla(const Opciones& o) {
  // Needs o.oReplicas to hold a value, which the callers see to. The room left is a subtraction
  // from 4294967296: from seed 4294967290 there are 6 seeds, 4294967290 to 4294967295, so K = 6
  // passes and K = 7 is refused with that 6 as the most.
  const std::uint64_t iPrimera = o.oSemilla.value_or(0);
  if (*o.oReplicas <= kSemillas - iPrimera) return {};
  return Tr("--replicates {0} from seed {1} goes past the last seed, 4294967295: at most {2}",
            *o.oReplicas, iPrimera, kSemillas - iPrimera);
}

// ---------------------------------------------------------------------------
// An experiment's options: declared, read and checked here, apart from the
// rest.

constexpr const char* kOpcionesDeExperimento[] = {
    "--vary",        "--design",      "--sample",    "--design-seed",    "--print-design",
    "--output",      "--resume",      "--overwrite", "--aggregate",      "--curves",
    "--progress",    "--no-progress", "--until-ci",  "--until-ci-share", "--log-x",
    "--plot-points", "--sobol",       "--morris",    "--levels",         "--bootstrap",
    "--sensitivity"};

// Holds the values that CLI11 is not left to interpret, as they were typed, until LeerExperimento
// reads them. Keeping the texts also lets a refusal quote a width as written, "1e-2" rather than
// 0.01.
struct TextosDeExperimento {
  std::vector<std::string> sVariaciones;
  std::optional<std::string> oAnchoIc, oAnchoNunca;  // --until-ci, --until-ci-share
  std::optional<std::string> oPuntosDibujados;       // --plot-points
  bool bProgreso = false, bSinProgreso = false;
};

// CLI11 writes through the references bound here, so e and t must stay alive and in place until
// the parse is over. An option added here belongs in kOpcionesDeExperimento as well: the loops
// over that list are what refuse it outside an experiment or beside merged rows. The two that
// start a mode of their own, --aggregate-rows and --sensitivity-rows, are not in it and are tested
// by name.
void DeclararExperimento(CLI::App& oApp, OpcionesDeExperimento& e, TextosDeExperimento& t) {
  // A vector option takes by default all the plain arguments that follow it.
  // allow_extra_args(false) holds it to one text per --vary; otherwise "--vary KEY=1:9 my.ini"
  // would swallow the settings file as a second list.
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
  // Held as an optional, so that a seed given as 0 can be told from none: DelDiseno refuses the
  // option when nothing is drawn, whatever its value.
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
  // N counts base rows, not points: with 3 keys, N = 1000 asks for 1000 * (3 + 2) = 5000 points.
  // That is why no upper bound is set here, where the number of keys is not yet known.
  oApp.add_option("--sobol", e.oSobol,
                  "experiment: Sobol' indices from Saltelli's design of N base rows (N(k+2) "
                  "points) over the --vary KEY=LO:HI ranges")
      ->transform(Natural<std::uint64_t>(1))
      ->type_name("N");
  // R counts trajectories: with 3 keys, R = 10 makes 10 * (3 + 1) = 40 points.
  oApp.add_option("--morris", e.oMorris,
                  "experiment: Morris screening from R trajectories (R(k+1) points) over the "
                  "--vary KEY=LO:HI ranges")
      ->transform(Natural<std::uint64_t>(1))
      ->type_name("R");
  oApp.add_option("--levels", e.oNiveles, "the levels of --morris's grid (even; default 4)")
      ->transform(Natural<std::uint32_t>(2))
      ->type_name("P");
  // Here 0 is a legal value, unlike in --sobol or --morris: it turns the intervals off.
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
  // Kept as text and read again by NumeroDecimal; the validator only makes a text that is no
  // number fail during the parse, under the option's name.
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
  oApp.add_option("--plot-points", t.oPuntosDibujados,
                  "experiment --plot: the points whose curves the small multiples show, by the "
                  "rows' point number (e.g. 0,5,9-12; default the first ones)")
      ->type_name("LIST");
}

// A plain decimal number ("2", "0.5", "1e-2"), as written; none for
// anything else (hex, "inf", blanks, an empty text).
std::optional<double> NumeroDecimal(const std::string& s) {
  double f = 0;
  const char* pFin = s.data() + s.size();
  const auto [p, ec] = std::from_chars(s.data(), pFin, f, std::chars_format::general);
  // from_chars takes "inf" and "nan" as numbers, hence the last test. The pointer test refuses
  // trailing characters, so "0.5x" is none rather than 0.5.
  if (s.empty() || ec != std::errc() || p != pFin || !std::isfinite(f)) return std::nullopt;
  return f;
}

// The widths asked for, named as they were written: W > 0 lines, 0 < V <= 1.
std::string DeLosObjetivos(const TextosDeExperimento& t, const OpcionesDeExperimento& e) {
  // Runs after the widths are read: a width in e is there because its text in t was, so the text
  // can be dereferenced for the message. The comparisons are written as negations so that a value
  // which compares false with everything would be refused too.
  if (e.oAnchoIc && !(*e.oAnchoIc > 0)) {
    return Tr("--until-ci {0}: a width above 0 is expected", *t.oAnchoIc);
  }
  if (e.oAnchoNunca && (!(*e.oAnchoNunca > 0) || !(*e.oAnchoNunca <= 1))) {
    return Tr("--until-ci-share {0}: a width of the share, above 0 and up to 1, is expected",
              *t.oAnchoNunca);
  }
  return {};
}

// Reads the texts of the options into e; the first thing wrong, or empty.
std::string LeerExperimento(const TextosDeExperimento& t, OpcionesDeExperimento& e,
                            Progreso& eProgreso) {
  // What is read is added to e as it goes, so after a refusal e holds the keys before the wrong
  // one and is not to be used.
  for (const std::string& s : t.sVariaciones) {
    std::string sError;
    std::optional<Variacion> v = AnalizarVariacion(s, sError);
    if (!v) return sError;
    // A key may be varied once. Two ranges of the same key would give every point two values for
    // one setting.
    for (const Variacion& w : e.oVariaciones) {
      if (w.sClave == v->sClave) return Tr("--vary {0}: the key is varied already", Escapado(s));
    }
    e.oVariaciones.push_back(std::move(*v));
  }
  // Whether the text given, if any, is a number.
  const auto Leido = [](const std::optional<std::string>& oTexto, std::optional<double>& oAncho) {
    // True when there is no text or when it was read; false only for a text that is no number, in
    // which case oAncho is left empty.
    if (oTexto) oAncho = NumeroDecimal(*oTexto);
    return !oTexto || oAncho;
  };
  if (!Leido(t.oAnchoIc, e.oAnchoIc)) {
    return Tr("--until-ci {0}: not a decimal number (a width above 0 is expected)",
              Citado(*t.oAnchoIc));
  }
  if (!Leido(t.oAnchoNunca, e.oAnchoNunca)) {
    return Tr(
        "--until-ci-share {0}: not a decimal number (a width of the share, above 0 and "
        "up to 1, is expected)",
        Citado(*t.oAnchoNunca));
  }
  if (std::string s = DeLosObjetivos(t, e); !s.empty()) return s;
  // The list is kept in both forms, the text as typed and the point numbers read from it.
  if (t.oPuntosDibujados) {
    std::string sError;
    std::optional<std::vector<std::uint64_t>> o = LeerPuntosDibujados(*t.oPuntosDibujados, sError);
    if (!o) return Tr("--plot-points {0}: {1}", Citado(*t.oPuntosDibujados), sError);
    e.sPuntosDibujados = *t.oPuntosDibujados;
    e.oPuntosDibujados = std::move(*o);
  }
  // The contradiction is settled first, so the two assignments that follow cannot overwrite each
  // other. With neither flag, eProgreso keeps the value it came with.
  if (t.bProgreso && t.bSinProgreso) return Excluyentes("--progress", "--no-progress");
  if (t.bProgreso) eProgreso = Progreso::kLineas;
  if (t.bSinProgreso) eProgreso = Progreso::kNada;
  return {};
}

using Pregunta = std::function<bool(const char*)>;  // was this option given?

// The rows of an experiment with targets aggregate as it did with the same
// --until-ci, --until-ci-share and --replicates; --seed and --replicates
// say which seeds every point holds (else those of the first point).
std::string DeFilasAAgregar(const Pregunta& Dado) {
  // The list is walked with exceptions instead of naming what is refused, so an experiment option
  // added to it is refused here until it is excepted.
  for (const char* s : kOpcionesDeExperimento) {
    const std::string_view v(s);
    if (Dado(s) && v != "--aggregate" && v != "--until-ci" && v != "--until-ci-share") {
      return NoSeCombina(s, "--aggregate-rows");
    }
  }
  // The replicates are part of how a target's rows were made, so the aggregate cannot be redone
  // without them. IncompatiblesDeExperimento then holds K to the same minimum as in the experiment
  // itself.
  if ((Dado("--until-ci") || Dado("--until-ci-share")) && !Dado("--replicates")) {
    return Tr(
        "--aggregate-rows: --until-ci or --until-ci-share go with --replicates K, that of "
        "its rows");
  }
  for (const char* s : {"--summary", "--plot", "--fates", "--stats", "--map", "--shard", "--check",
                        "--print-settings", "--sensitivity-rows"}) {
    if (Dado(s)) return NoSeCombina(s, "--aggregate-rows");
  }
  return {};
}

// Standard output holds one thing: the run's text, a sweep's rows or one
// file, never two glued together.
std::string EnLaSalidaEstandar(const Opciones& o) {
  // sAntes is the option that claimed standard output first. The sweep is tested before bSilencio
  // because Analizar turns bSilencio on for sweeps: without this order, one "-" would pass and its
  // file would be mixed with the rows.
  const char* sAntes = nullptr;
  for (const auto& [sOpcion, pRuta] : ArchivosPedidos(o)) {
    if (*pRuta != "-") continue;
    if (o.oReplicas) {
      return Tr("{0} -: standard output carries the sweep's rows; use a file", sOpcion);
    }
    if (!o.bSilencio) {
      return Tr("{0} -: standard output carries the run's text; use -q or a file", sOpcion);
    }
    if (sAntes != nullptr) return YaEsLaSalida(sOpcion, sAntes);
    sAntes = sOpcion;
  }
  return {};
}

// The --vary of a design drawn over ranges (sMetodo: --sample, --sobol,
// --morris) that is no range, or one written downwards, which would be
// drawn upwards all the same.
std::string RangosDe(const char* sMetodo, const OpcionesDeExperimento& e) {
  // A list such as KEY=1,5,9 has no interval to draw from, so it is refused in all three methods.
  for (const Variacion& v : e.oVariaciones) {
    if (!v.bRango) return Tr("{0}: --vary {1} is written MIN:MAX", sMetodo, v.sClave);
    if (v.bBajando) {
      // The bounds are printed twice, first as iHasta:iDesde and then the other way round, which
      // is the spelling proposed.
      return Tr("{0}: --vary {1}={2}:{3} is written MIN:MAX ({1}={3}:{2})", sMetodo, v.sClave,
                v.iHasta, v.iDesde);
    }
  }
  return {};
}

std::string DeLaMuestra(const OpcionesDeExperimento& e) {
  // Also what refuses --sample beside --design, since a design read from a file leaves
  // oVariaciones empty.
  if (e.oVariaciones.empty()) return Tr("{0} needs --vary KEY=MIN:MAX", "--sample");
  if (*e.oMuestra > kMaxPuntosDeMuestra) {
    return Tr("--sample {0}: at most {1} points", *e.oMuestra, kMaxPuntosDeMuestra);
  }
  return RangosDe("--sample", e);
}

std::string DeLaRejilla(const OpcionesDeExperimento& e) {
  // Ten keys of 1000 values each make 10^30 points, which a 64-bit product would wrap, perhaps to
  // a number under the limit. With --design there are no keys to multiply, the product stays 1 and
  // the check passes.
  long double fPuntos = 1;  // the grid's size, without wrapping
  for (const Variacion& v : e.oVariaciones) {
    // Comes before the product because such a range is one that has too many values for a grid,
    // though it can still be sampled.
    if (v.bSoloMuestra) {
      return Tr("--vary {0}: more than {1} values for a grid (with --sample N, N are taken)",
                v.sClave, kMaxValoresDeVariacion);
    }
    fPuntos *= static_cast<long double>(v.oValores.size());
  }
  if (fPuntos > static_cast<long double>(kMaxPuntos)) {
    return Tr("--vary: the grid has more than {0} points", kMaxPuntos);
  }
  return {};
}

// --sobol N or --morris R over the --vary ranges.
std::string DeLaSensibilidad(const Pregunta& Dado, const OpcionesDeExperimento& e) {
  // With no method asked for, the options that serve only one are refused. --design-seed is not
  // among them, as --sample uses it too; DelDiseno looks at it.
  if (!e.Sensibilidad()) {
    for (const char* s : {"--levels", "--bootstrap", "--sensitivity"}) {
      if (Dado(s)) return Tr("{0} only works with --sobol or --morris", s);
    }
    return {};
  }
  // When both methods are given this names --sobol, but the next line refuses that pair before the
  // name is used.
  const char* sMetodo = e.oSobol ? "--sobol" : "--morris";
  if (e.oSobol && e.oMorris) return Excluyentes("--sobol", "--morris");
  if (e.oVariaciones.empty()) return Tr("{0} needs --vary KEY=MIN:MAX", sMetodo);
  // A point's responses are its aggregate's, of a fixed number of runs.
  for (const char* s : {"--sample", "--until-ci", "--until-ci-share", "--log-x", "--plot-points"}) {
    if (Dado(s)) return NoSeCombina(s, sMetodo);
  }
  if (Dado("--levels") && !e.oMorris) return SoloVale("--levels", "--morris");
  if (std::string s = RangosDe(sMetodo, e); !s.empty()) return s;
  // The indices are computed from the responses of the whole design, and a shard has only its
  // share of them. The shards can still write their rows; it is the indices' file that has to wait
  // for the join.
  if (!e.sSensibilidad.empty() && Dado("--shard")) {
    return Tr(
        "--sensitivity cannot be used with --shard: the indices of the shards together come "
        "from their rows, with --sensitivity-rows");
  }
  return {};
}

// Finds out which kind of design was asked for and applies the rules of that kind alone.
// IncompatiblesDeExperimento calls it first, and the checks after it count on its limits.
std::string DelDiseno(const Pregunta& Dado, const OpcionesDeExperimento& e) {
  if (!e.oVariaciones.empty() && !e.sDiseno.empty()) return Excluyentes("--vary", "--design");
  for (const char* s : {"--fates", "--stats", "--from-cycle", "--until-steady", "--map", "--check",
                        "--print-settings"}) {
    if (Dado(s)) return Tr("{0} cannot be used in an experiment (--vary, --design)", s);
  }
  // Returns in two cases: with a refusal, or with the empty string of a correct --sobol or
  // --morris design. The second keeps the grid's limits away from it, so a range too long for a
  // grid is still good for drawing from.
  if (std::string s = DeLaSensibilidad(Dado, e); !s.empty() || e.Sensibilidad()) return s;
  if (e.oMuestra) return DeLaMuestra(e);
  if (e.oSemillaDiseno) return Tr("--design-seed only works with --sample, --sobol or --morris");
  return DeLaRejilla(e);
}

// --sensitivity-rows FILE: the design's options, the indices' files, and
// nothing that runs a world.
std::string DeLasOpcionesDeFilasDeSensibilidad(const Pregunta& Dado,
                                               const OpcionesDeExperimento& e) {
  // The seven options let through are the ones that rebuild the design or say where and how the
  // indices are worked out. SensibilidadDeFilas builds the same points again from them and
  // compares the rows with those points.
  for (const char* s : kOpcionesDeExperimento) {
    const std::string_view v(s);
    if (Dado(s) && v != "--vary" && v != "--sobol" && v != "--morris" && v != "--levels" &&
        v != "--design-seed" && v != "--bootstrap" && v != "--sensitivity") {
      return NoSeCombina(s, "--sensitivity-rows");
    }
  }
  // These are not experiment options, so the list above does not cover them. The seeds come from
  // the rows themselves, hence no --seed or --replicates.
  for (const char* s : {"--replicates", "--seed", "--summary", "--fates", "--stats", "--map",
                        "--shard", "--check", "--print-settings", "--aggregate-rows", "--set"}) {
    if (Dado(s)) return NoSeCombina(s, "--sensitivity-rows");
  }
  if (!e.Sensibilidad()) {
    return Tr(
        "--sensitivity-rows needs the design's options: --sobol N or --morris R with their "
        "--vary");
  }
  // The same rules as for running the design; its test on --shard cannot fire here, as --shard was
  // refused above.
  return DeLaSensibilidad(Dado, e);
}

// "--sensitivity-rows rows.csv --plot -" is refused, since the indices already take standard
// output; adding "--sensitivity indices.csv" frees it for the picture.
std::string DeFilasDeSensibilidad(const Pregunta& Dado, const Opciones& o) {
  const OpcionesDeExperimento& e = o.oExperimento;
  if (std::string s = DeLasOpcionesDeFilasDeSensibilidad(Dado, e); !s.empty()) return s;
  // The indices go to standard output unless --sensitivity names a file.
  if (o.sGrafico == "-" && (e.sSensibilidad.empty() || e.sSensibilidad == "-")) {
    return Tr("--plot -: standard output carries the indices; use a file for one of the two");
  }
  return {};
}

// Leaves early when there is no picture, after refusing the two options that only shape one.
// DeLasSalidas calls it last, once the design has passed DelDiseno.
std::string DelDibujo(const Pregunta& Dado, const OpcionesDeExperimento& e) {
  if (!Dado("--plot")) {
    if (e.bLogX) return Necesita("--log-x", "--plot");
    return Dado("--plot-points") ? Necesita("--plot-points", "--plot") : std::string();
  }
  if (e.bLogX && LaminaDelExperimento(e) == Lamina::kDosClaves) {
    return Tr("--log-x cannot be used with the maps of two keys: their cells are evenly spaced");
  }
  if (Dado("--shard")) {
    return Tr("--plot cannot be used with --shard: a shard does not hold every point");
  }
  // The picture of a sensitivity design shows its indices, not its points, so the limit on points
  // drawn does not apply.
  if (e.Sensibilidad()) return {};
  if (LaminaDelExperimento(e) == Lamina::kCurvas) return {};
  // For a grid this product cannot grow past kMaxPuntos: DeLaRejilla measured it earlier without
  // wrapping.
  std::uint64_t iPuntos = 1;
  for (const Variacion& v : e.oVariaciones) iPuntos *= v.oValores.size();
  if (iPuntos > kMaxPuntosDibujados) {
    return Tr("--plot: at most {0} points in a grid of one or two keys", kMaxPuntosDibujados);
  }
  return {};
}

// The empty name and "-" are ruled out first, so TieneManifiesto is asked about a real file name.
std::string DeLasSalidas(const Pregunta& Dado, const OpcionesDeExperimento& e) {
  if (e.bReanudar && e.sSalida.empty()) return Necesita("--resume", "--output FILE");
  if (e.bReanudar && e.sSalida == "-") {
    return Tr("--resume needs --output FILE, not standard output");
  }
  if (e.bReanudar && !TieneManifiesto(e.sSalida)) {
    return Tr("--resume --output {0}: not a regular file, and it holds no rows to go on with",
              e.sSalida);
  }
  if (e.bSobrescribir && (e.sSalida.empty() || e.sSalida == "-")) {
    return Necesita("--overwrite", "--output FILE");
  }
  if (e.bSobrescribir && e.bReanudar) return Excluyentes("--overwrite", "--resume");
  if (!e.sAgregado.empty() && Dado("--shard")) {
    return Tr(
        "--aggregate cannot be used with --shard: the aggregate of the shards together "
        "comes from their rows, with --aggregate-rows");
  }
  return DelDibujo(Dado, e);
}

// A target takes a pilot and a second stage at least as large.
std::string ReplicasConObjetivo(const Opciones& o) {
  // Meant for when a target is set: with none, the message would still name --until-ci-share. When
  // both are set, it names --until-ci.
  if (o.oReplicas && *o.oReplicas >= kMinimoConObjetivo) return {};
  const char* sCual = o.oExperimento.oAnchoIc ? "--until-ci" : "--until-ci-share";
  return Tr(
      "{0} needs --replicates K of {1} or more (the most replicates: a pilot of {2} and at "
      "least as many again)",
      sCual, kMinimoConObjetivo, kPiloto);
}

// Standard output holds one CSV: an experiment's rows, unless --output
// sends them to a file, and then one file at most.
std::string EnLaSalidaDelExperimento(const Opciones& o) {
  const OpcionesDeExperimento& e = o.oExperimento;
  // Without --output the rows go to standard output, and then no other file may. With "--output
  // rows.csv", "--aggregate -" is accepted, but "--plot -" beside it is refused, as the aggregate
  // has taken the stream.
  const bool bFilas = e.sSalida.empty() || e.sSalida == "-";
  const char* sAntes = nullptr;
  for (const auto& [sOpcion, pRuta] :
       {std::pair{"--aggregate", &e.sAgregado}, std::pair{"--curves", &e.sCurvas},
        std::pair{"--sensitivity", &e.sSensibilidad}, std::pair{"--summary", &o.sResumen},
        std::pair{"--plot", &o.sGrafico}}) {
    if (*pRuta != "-") continue;
    if (bFilas) {
      return Tr(
          "{0} -: standard output carries the experiment's rows; use a file (or --output "
          "FILE for the rows)",
          sOpcion);
    }
    if (sAntes != nullptr) return YaEsLaSalida(sOpcion, sAntes);
    sAntes = sOpcion;
  }
  return {};
}

// A target turns --replicates from a number of runs into a ceiling, so it becomes compulsory and
// has a minimum. Without a target it may be left out, and there is then no last seed to check.
std::string DeLasReplicas(const Pregunta& Dado, const Opciones& o) {
  const OpcionesDeExperimento& e = o.oExperimento;
  if (e.ConObjetivo()) {
    const char* sCual = e.oAnchoIc ? "--until-ci" : "--until-ci-share";
    if (std::string s = ReplicasConObjetivo(o); !s.empty()) return s;
    if (Dado("--shard")) return NoSeCombina(sCual, "--shard");
    if (e.bReanudar) return NoSeCombina(sCual, "--resume");
  }
  if (!o.oReplicas) return {};
  return UltimaSemilla(o);
}

// An experiment's options with no experiment.
std::string FueraDeUnExperimento(const Pregunta& Dado, const Opciones& o) {
  for (const char* s : kOpcionesDeExperimento) {
    // A sweep shows the same progress line.
    const bool bAvance = std::string_view(s).ends_with("progress");
    // Both --progress and --no-progress end in "progress", so one test covers the pair. They are
    // let through in a sweep; the other options of the list are refused there just as in a single
    // run.
    if (!Dado(s) || (bAvance && o.oReplicas)) continue;
    return bAvance ? Tr("{0} only works with --vary or --design (or --replicates)", s)
                   : Tr("{0} only works with --vary or --design", s);
  }
  return {};
}

// Picks the mode and applies its rules alone. The rows modes come before Activo(), because
// --sensitivity-rows is given along with --vary and --sobol or --morris, and must not be judged as
// an experiment to be run.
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
  if (!e.Activo()) return FueraDeUnExperimento(oDado, o);
  // The checks are wrapped as functions so that they run one at a time and stop at the first
  // refusal. The order matters: the later ones, the picture's above all, rely on a design already
  // accepted by DelDiseno.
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
  // An empty answer is not enough to go on: in an experiment or a rows mode it means that
  // everything was checked already. What follows holds for a single run or a sweep.
  if (std::string s = IncompatiblesDeExperimento(oApp, o);
      !s.empty() || o.oExperimento.Activo() || !o.oExperimento.sFilasAAgregar.empty() ||
      !o.oExperimento.sFilasDeSensibilidad.empty()) {
    return s;
  }
  if (o.oMaxCiclos && o.iDesdeCiclo > *o.oMaxCiclos) {
    return Tr("--from-cycle {0} goes past --max-cycles {1}", o.iDesdeCiclo, *o.oMaxCiclos);
  }
  // A sweep prints a row per seed, so what describes or limits one world is refused. The threads
  // and the shards need many worlds, so a single run refuses those instead.
  if (o.oReplicas) {
    for (const char* s : {"--fates", "--stats", "--summary", "--from-cycle", "--max-cycles",
                          "--until-steady", "--map", "--check", "--print-settings"}) {
      if (Dado(s)) return NoSeCombina(s, "--replicates");
    }
    if (std::string s = UltimaSemilla(o); !s.empty()) return s;
  } else {
    for (const char* s : {"--jobs", "--shard"}) {
      if (Dado(s)) return SoloVale(s, "--replicates");
    }
  }
  if (o.bRevisar && o.bMostrarAjustes) return Excluyentes("--check", "--print-settings");
  // Last, since it depends on the mode: by now the sweep or the run is known to be otherwise in
  // order.
  return EnLaSalidaEstandar(o);
}

}  // namespace

namespace {

// Shared by --help and by LineaDeUso, so the two usage lines cannot drift apart.
constexpr char kUso[] = "quimeral [OPTION]... [SETTINGS_FILE]";

// --help begins with the same usage line that follows a mistake.
class Formato : public CLI::Formatter {
 public:
  // Replaces only the usage line of CLI11's formatter; the list of options and the footer are laid
  // out as usual. The parameters are ignored because kUso already holds the whole line.
  std::string make_usage(const CLI::App* /*pApp*/, std::string /*sNombre*/) const override {
    return std::string("Usage: ") + kUso + "\n";
  }
};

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
    "  a value given to a flag, which takes none (--check=0)\n"
    "  seeds past 4294967295 (--seed S with --replicates K above 4294967296 - S)\n"
    "\n"
    "Exit status: 0 done; 1 the settings file cannot be read; 2 refused settings or\n"
    "options; 3 not enough memory; 4 an output failed; 128 + N stopped by signal N.\n";

// Ends without a line break, which is left to the caller.
std::string LineaDeUso() {
  return Tr("Usage: {0}", kUso) + "\n" + Tr("Try 'quimeral --help' for more.");
}

// Gives success with o filled, or kRechazado with the message. After --help or --version it is
// also a success, but with the text to print in o.sRespuesta and the checks below skipped. Expects
// a fresh o: settings and keys are appended to it, and a refusal may leave it half filled.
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
  oApp.formatter(std::make_shared<Formato>());
  // Has to follow formatter(), or the width would be set on the formatter that is replaced.
  oApp.get_formatter()->column_width(28);
  // A flag given a value ("--check=0") is refused, not read as on or off.
  oApp.option_defaults()->disable_flag_override();
  // Left over arguments are told apart after parsing: an unknown option is
  // named, with the one most likely meant.
  oApp.allow_extras();
  // An option copies the defaults when it is added, so the options declared from here on have the
  // flag rule set above. These two locals receive texts that are read after the parse.
  std::vector<std::string> oAjustes;
  std::string sFragmento;
  // Only an empty name is refused. Ruta would also refuse a leading '-', but a settings file so
  // named can be given after "--".
  oApp.add_option("SETTINGS_FILE", o.sArchivo, "the settings file (default Quimeral.ini)")
      ->check(CLI::Validator(
          [](const std::string& s) { return s.empty() ? SinNombre() : std::string(); }, ""));
  // The optional stays empty without --seed, which is how a seed of 0 differs from taking the
  // clock's.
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
  // The bounds let K reach 4294967296, all the seeds there are; whether they fit after --seed is
  // for UltimaSemilla, which needs both options.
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
  // No validator here: the text is read by AnalizarFragmento after the parse, with a message of
  // its own.
  oApp.add_option("--shard", sFragmento, "only the I-th of T shares of the sweep's seeds")
      ->type_name("I/T");
  TextosDeExperimento oTextos;
  DeclararExperimento(oApp, o.oExperimento, oTextos);
  // For scripts, not in --help's list: which files a run would read.
  oApp.add_flag("--list-inputs", o.bListarEntradas,
                "print every file the run would read, one a line, and stop")
      ->group("");
  // The handlers go from the particular to the general. Help, version and validation errors all
  // derive from ParseError, so its handler placed first would catch them and turn --help into a
  // refusal.
  try {
    oApp.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    o.sRespuesta = oApp.help();
    return {};
  } catch (const CLI::CallForVersion&) {
    o.sRespuesta = std::string(kVersion) + "\n";
    return {};
  } catch (const CLI::ValidationError& e) {
    return Rechazo(e.what());  // "NAME: " and a reason of ours
  } catch (const CLI::ParseError& e) {
    return Rechazo(EnNuestrasPalabras(oApp, e, argc, argv));
  }
  std::string sError;
  // Goes before the other readings: a mistyped option would otherwise show up as some other
  // complaint, about an option missing that the user believes to have given.
  if (sError = Sobrantes(oApp); !sError.empty()) return Rechazo(std::move(sError));
  for (const std::string& s : oAjustes) {
    if (sError = AnalizarAjuste(s, o); !sError.empty()) return Rechazo(std::move(sError));
  }
  // Asks whether the option was given, not whether its text is empty: --shard "" has no slash and
  // is refused, instead of passing for a run without shards.
  if (oApp.count("--shard") > 0) {
    if (sError = AnalizarFragmento(sFragmento, o); !sError.empty())
      return Rechazo(std::move(sError));
  }
  // Must run before Incompatibles, whose checks look at the keys and widths that are read here.
  if (sError = LeerExperimento(oTextos, o.oExperimento, o.eProgreso); !sError.empty()) {
    return Rechazo(std::move(sError));
  }
  // Standard output belongs to the rows or to the indices in these modes, so the run's text is
  // silenced whether or not -q was given.
  if (o.oReplicas || o.oExperimento.Activo() || !o.oExperimento.sFilasDeSensibilidad.empty()) {
    o.bSilencio = true;
  }
  if (sError = Incompatibles(oApp, o); !sError.empty()) return Rechazo(std::move(sError));
  return {};
}

}  // namespace quimeral::lab
