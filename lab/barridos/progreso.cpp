/*
 * Turns an experiment's counters into a line of progress text and puts it on standard error. The
 * constructor settles the mode and the starting times; Anotar then drops calls that come too soon,
 * while Terminar prints whatever the interval. Both overwrite the caller's fSegundos with the time
 * since tInicio_ before the text is made.
 */
#include "lab/barridos/progreso.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "common/traduccion.h"

namespace quimeral::lab {

namespace {

std::string Reloj(double fSegundos) {
  // The cast drops the fraction, and hours are not wrapped into days: 3725.9 gives 1:02:05.
  const auto s = static_cast<std::uint64_t>(fSegundos);
  char c[48];
  std::snprintf(c, sizeof c, "%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                static_cast<unsigned long long>(s / 60 % 60),
                static_cast<unsigned long long>(s % 60));
  return c;
}

// A terminal gets a fresh line several times a second; a log every few
// seconds.
constexpr auto kCadaTerminal = std::chrono::milliseconds(200);
constexpr auto kCadaLinea = std::chrono::seconds(5);

// One decimal, as C writes it in every locale.
std::string UnDecimal(double f) {
  char c[48];
  std::snprintf(c, sizeof c, "%.1f", f);
  return c;
}

}  // namespace

std::string TextoDeAvance(const Avance& a) {
  const double fParte =
      a.iTotal > 0 ? 100.0 * static_cast<double>(a.iHechas) / static_cast<double>(a.iTotal) : 100;
  std::string s = Tr("runs {0}/{1} ({2}%)", a.iHechas, a.iTotal, UnDecimal(fParte));
  if (a.iPuntos > 0) s += Tr(", points {0}/{1}", a.iPuntosHechos, a.iPuntos);
  // Runs of an earlier process stay out of the rate, and the min keeps the unsigned subtraction
  // from wrapping. With 120 of 3000 done, 20 of them earlier, in 4 s: 100 / 4 = 25 runs/s, and
  // 2880 / 25 leaves 0:01:55.
  const std::uint64_t iAqui = a.iHechas - std::min(a.iPrevias, a.iHechas);
  if (iAqui > 0 && a.fSegundos > 0) {
    const double fRitmo = static_cast<double>(iAqui) / a.fSegundos;
    s += Tr(", {0} runs/s", UnDecimal(fRitmo));
    s += Tr(", elapsed {0}", Reloj(a.fSegundos));
    // Runs of costlier points take longer: the time so far scaled by what
    // is left of the cost, when it is known.
    const double fQueda = a.fCostoHecho > 0 ? a.fSegundos * a.fCostoQueFalta / a.fCostoHecho
                                            : static_cast<double>(a.iTotal - a.iHechas) / fRitmo;
    s += Tr(", left {0}", Reloj(fQueda));
  } else {
    s += Tr(", elapsed {0}", Reloj(a.fSegundos));
  }
  return s;
}

// Off a terminal kSiTerminal becomes kNada here, so later tests for kSiTerminal also mean that a
// terminal is there.
Avisador::Avisador(Progreso eModo, std::chrono::steady_clock::time_point tInicio)
    : eModo_(eModo == Progreso::kSiTerminal && isatty(STDERR_FILENO) == 0 ? Progreso::kNada
                                                                          : eModo),
      tInicio_(tInicio),
      tUltimo_(std::chrono::steady_clock::now()) {}

void Avisador::Mostrar(const Avance& a) {
  const std::string s = TextoDeAvance(a);
  if (eModo_ == Progreso::kSiTerminal) {
    // The escape clears what a longer earlier line left behind; with no line end here, the flush
    // below makes the text appear.
    std::fprintf(stderr, "\r%s\033[K", s.c_str());
  } else {
    std::fprintf(stderr, "quimeral: %s\n", s.c_str());
  }
  std::fflush(stderr);
}

void Avisador::Anotar(Avance a) {
  if (eModo_ == Progreso::kNada) return;
  const auto t = std::chrono::steady_clock::now();
  // tUltimo_ starts at construction, so the first line too waits a full interval.
  if (t - tUltimo_ < (eModo_ == Progreso::kSiTerminal ? kCadaTerminal : kCadaLinea)) return;
  tUltimo_ = t;
  a.fSegundos = std::chrono::duration<double>(t - tInicio_).count();
  Mostrar(a);
}

void Avisador::Terminar(Avance a) {
  if (eModo_ == Progreso::kNada) return;
  a.fSegundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - tInicio_).count();
  Mostrar(a);
  if (eModo_ == Progreso::kSiTerminal) std::fputs("\n", stderr);
}

}  // namespace quimeral::lab
