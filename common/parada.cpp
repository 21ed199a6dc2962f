#include "common/parada.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>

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

// Only what a signal handler may call: write(2) and _exit(2).
void Escribir(const char* s) {
  const ssize_t r = write(STDERR_FILENO, s, std::strlen(s));
  static_cast<void>(r);  // nothing to do about a message that cannot be told
}

extern "C" void AlRecibir(int iNumero) {
  if (!bDiferir.load()) {
    Escribir(iNumero == SIGINT ? "quimeral: detenido por SIGINT\n"
                               : "quimeral: detenido por SIGTERM\n");
    _exit(128 + iNumero);
  }
  int iNinguna = 0;
  iSenal.compare_exchange_strong(iNinguna, iNumero);
}

}  // namespace

void AtenderParadas() {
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
