#include "common/parada.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace quimeral {

namespace {

std::atomic<int> iSenal{0};
std::atomic<bool> bDiferir{false};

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

int SenalDeParada() { return iSenal.load(); }

void PedirParada(int iNumero) {
  int iNinguna = 0;
  iSenal.compare_exchange_strong(iNinguna, iNumero);
}

void OlvidarParada() { iSenal.store(0); }

}  // namespace quimeral
