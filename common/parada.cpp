#include "common/parada.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/traduccion.h"

namespace quimeral {

namespace {

std::atomic<int> iSenal{0};
std::atomic<bool> bDiferir{false};
// The calls' stops: how many times every call in flight was stopped, and
// by what signal the last time.
std::atomic<std::uint64_t> iParadasDeLlamadas{0};
std::atomic<int> iSenalDeLlamadas{0};
thread_local const Parada* pParadaDelHilo = nullptr;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read and written in a signal handler");

// The handler's lines, in the reader's language: a handler may not look a
// message up, so each is made before the handlers are installed, and cut
// to fit should a translation be longer.
constexpr std::size_t kLargoDeLinea = 256;
std::array<char, kLargoDeLinea> cLineaDeSigint{};
std::array<char, kLargoDeLinea> cLineaDeSigterm{};

void Preparar(std::array<char, kLargoDeLinea>& c, const char* sSenal) {
  const std::string s = "quimeral: " + Tr("stopped by {0}", sSenal) + "\n";
  const std::size_t n = std::min(s.size(), c.size() - 1);
  std::memcpy(c.data(), s.data(), n);
  c.at(n) = '\0';
}

// Only what a signal handler may call: write(2) and _exit(2).
void Escribir(const char* s) {
  const ssize_t r = write(STDERR_FILENO, s, std::strlen(s));
  static_cast<void>(r);  // nothing to do about a message that cannot be told
}

extern "C" void AlRecibir(int iNumero) {
  if (!bDiferir.load()) {
    Escribir(iNumero == SIGINT ? cLineaDeSigint.data() : cLineaDeSigterm.data());
    _exit(128 + iNumero);
  }
  int iNinguna = 0;
  iSenal.compare_exchange_strong(iNinguna, iNumero);
}

}  // namespace

void AtenderParadas() {
  // Once only: a handler installed before may be reading them.
  if (cLineaDeSigint.front() == '\0') {
    Preparar(cLineaDeSigint, "SIGINT");
    Preparar(cLineaDeSigterm, "SIGTERM");
  }
  struct sigaction oAccion {};
  oAccion.sa_handler = AlRecibir;
  sigemptyset(&oAccion.sa_mask);
  // No SA_RESTART: a write that waits for a slow reader is cut short, so
  // that the stop is seen at once.
  oAccion.sa_flags = 0;
  for (const int i : {SIGTERM, SIGINT}) sigaction(i, &oAccion, nullptr);
}

void DiferirParadas() { bDiferir.store(true); }

int SenalDeParada() {
  if (const int i = iSenal.load(); i != 0) return i;
  return pParadaDelHilo != nullptr ? pParadaDelHilo->Senal() : 0;
}

Parada::Parada() : iParadasAntes_(iParadasDeLlamadas.load()) {}

void Parada::Pedir(int iSenalPedida) {
  int iNinguna = 0;
  iSenal_.compare_exchange_strong(iNinguna, iSenalPedida);
}

int Parada::Senal() const {
  if (const int i = iSenal_.load(); i != 0) return i;
  return iParadasDeLlamadas.load() != iParadasAntes_ ? iSenalDeLlamadas.load() : 0;
}

void PararLlamadas(int iSenalPedida) {
  // The signal first: a call that sees the count move finds it.
  iSenalDeLlamadas.store(iSenalPedida);
  iParadasDeLlamadas.fetch_add(1);
}

ParadaDelHilo::ParadaDelHilo(const Parada& p) : pAntes_(pParadaDelHilo) { pParadaDelHilo = &p; }

ParadaDelHilo::~ParadaDelHilo() { pParadaDelHilo = pAntes_; }

}  // namespace quimeral
