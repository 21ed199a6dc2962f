// A scripted clock for end-to-end runs, loaded with LD_PRELOAD. The first
// reading of any clock gives the second named by QUIMERAL_RELOJ_INICIO, every
// later reading the second after it; sleeps return at once. So a program that
// reads the time once and then waits for the next second is seeded with
// QUIMERAL_RELOJ_INICIO + 1, without waiting.
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> bYaLeido{false};

time_t SegundoInicial() {
  const char* sValor = std::getenv("QUIMERAL_RELOJ_INICIO");
  char* pFin = nullptr;
  errno = 0;
  const long long iValor = sValor == nullptr ? 0 : std::strtoll(sValor, &pFin, 10);
  if (sValor == nullptr || pFin == sValor || *pFin != '\0' || errno != 0) {
    // A wrong setup must not pass for a run at second 0.
    static const char sAviso[] = "reloj_falso: QUIMERAL_RELOJ_INICIO falta o no es un numero\n";
    (void)!write(STDERR_FILENO, sAviso, sizeof sAviso - 1);
    _exit(125);
  }
  return static_cast<time_t>(iValor);
}

time_t Leer() {
  const time_t t = SegundoInicial();
  return bYaLeido.exchange(true) ? t + 1 : t;
}

}  // namespace

extern "C" {

time_t time(time_t* pT) noexcept {
  const time_t t = Leer();
  if (pT != nullptr) *pT = t;
  return t;
}

int clock_gettime(clockid_t, struct timespec* pT) noexcept {
  pT->tv_sec = Leer();
  pT->tv_nsec = 0;
  return 0;
}

int gettimeofday(struct timeval* __restrict pT, void* __restrict) noexcept {
  pT->tv_sec = Leer();
  pT->tv_usec = 0;
  return 0;
}

int nanosleep(const struct timespec*, struct timespec* pResto) {
  if (pResto != nullptr) std::memset(pResto, 0, sizeof *pResto);
  return 0;
}

int clock_nanosleep(clockid_t, int, const struct timespec*, struct timespec* pResto) {
  if (pResto != nullptr) std::memset(pResto, 0, sizeof *pResto);
  return 0;
}

int usleep(useconds_t) { return 0; }

unsigned int sleep(unsigned int) { return 0; }

}  // extern "C"
