// A wall clock for timing whole runs, loaded with LD_PRELOAD: the first
// reading of the wall clock in a process gives a fixed second, every later
// one the second after it, and every sleep returns at once. Seeding then
// takes no time and every run of a world seeds the same.
//
// The start second is QUIMERAL_RELOJ_INICIO when set, else 1800000000.
// Clocks other than the wall clock (monotonic, CPU time) are left real.
//
//   c++ -O2 -shared -fPIC -o reloj_falso.so reloj_falso.cpp
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> bLeido{false};

time_t Inicio() {
  static const time_t t = [] {
    const char* s = std::getenv("QUIMERAL_RELOJ_INICIO");
    return s != nullptr && *s != '\0' ? static_cast<time_t>(std::strtoll(s, nullptr, 10))
                                      : time_t{1800000000};
  }();
  return t;
}

// The second of this reading: the start, then one more for ever after.
time_t Ahora() { return Inicio() + (bLeido.exchange(true) ? 1 : 0); }

bool EsDePared(clockid_t c) {
  return c == CLOCK_REALTIME || c == CLOCK_REALTIME_COARSE || c == CLOCK_TAI;
}

}  // namespace

extern "C" {

time_t time(time_t* pT) noexcept {
  const time_t t = Ahora();
  if (pT != nullptr) *pT = t;
  return t;
}

// The headers declare the result pointers of these two non-null.
int gettimeofday(struct timeval* pTv, void* /*pZona*/) noexcept {
  pTv->tv_sec = Ahora();
  pTv->tv_usec = 0;
  return 0;
}

int clock_gettime(clockid_t c, struct timespec* pTs) noexcept {
  if (!EsDePared(c)) return static_cast<int>(syscall(SYS_clock_gettime, c, pTs));
  pTs->tv_sec = Ahora();
  pTs->tv_nsec = 0;
  return 0;
}

int nanosleep(const struct timespec*, struct timespec* pResto) {
  if (pResto != nullptr) *pResto = {};
  return 0;
}

int clock_nanosleep(clockid_t, int, const struct timespec*, struct timespec* pResto) {
  if (pResto != nullptr) *pResto = {};
  return 0;
}

int usleep(useconds_t) { return 0; }

unsigned int sleep(unsigned int) { return 0; }

}  // extern "C"
