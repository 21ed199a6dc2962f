#include "lab/barridos/progreso.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace quimeral::lab {

namespace {

std::string Reloj(double fSegundos) {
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

}  // namespace

std::string TextoDeAvance(const Avance& a) {
  char c[160];
  const double fParte =
      a.iTotal > 0 ? 100.0 * static_cast<double>(a.iHechas) / static_cast<double>(a.iTotal) : 100;
  std::snprintf(c, sizeof c, "runs %llu/%llu (%.1f%%)", static_cast<unsigned long long>(a.iHechas),
                static_cast<unsigned long long>(a.iTotal), fParte);
  std::string s = c;
  if (a.iPuntos > 0) {
    std::snprintf(c, sizeof c, ", points %llu/%llu",
                  static_cast<unsigned long long>(a.iPuntosHechos),
                  static_cast<unsigned long long>(a.iPuntos));
    s += c;
  }
  const std::uint64_t iAqui = a.iHechas - std::min(a.iPrevias, a.iHechas);
  if (iAqui > 0 && a.fSegundos > 0) {
    const double fRitmo = static_cast<double>(iAqui) / a.fSegundos;
    std::snprintf(c, sizeof c, ", %.1f runs/s", fRitmo);
    s += c;
    s += ", elapsed " + Reloj(a.fSegundos);
    // Runs of costlier points take longer: the time so far scaled by what
    // is left of the cost, when it is known.
    const double fQueda = a.fCostoHecho > 0
                              ? a.fSegundos * a.fCostoQueFalta / a.fCostoHecho
                              : static_cast<double>(a.iTotal - a.iHechas) / fRitmo;
    s += ", left " + Reloj(fQueda);
  } else {
    s += ", elapsed " + Reloj(a.fSegundos);
  }
  return s;
}

Avisador::Avisador(Progreso eModo)
    : eModo_(eModo == Progreso::kSiTerminal && isatty(STDERR_FILENO) == 0 ? Progreso::kNada
                                                                          : eModo),
      tInicio_(std::chrono::steady_clock::now()),
      tUltimo_(tInicio_) {}

void Avisador::Mostrar(const Avance& a) {
  const std::string s = TextoDeAvance(a);
  if (eModo_ == Progreso::kSiTerminal) {
    std::fprintf(stderr, "\r%s\033[K", s.c_str());
  } else {
    std::fprintf(stderr, "quimeral: %s\n", s.c_str());
  }
  std::fflush(stderr);
}

void Avisador::Anotar(Avance a) {
  if (eModo_ == Progreso::kNada) return;
  const auto t = std::chrono::steady_clock::now();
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
