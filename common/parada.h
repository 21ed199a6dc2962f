// A stop asked for from outside (SIGTERM, SIGINT). The handlers only note
// the signal; whoever writes looks at it between rows, so that a stopped
// run still leaves whole rows, and ends with status 128 + the signal.
#pragma once

#include <atomic>
#include <cstdint>

namespace quimeral {

// Installs the handlers. A signal that comes while nothing is in a file yet
// (before DiferirParadas) ends the program at once, with its status and a
// line that says so.
void AtenderParadas();
// From here on a signal only asks for the stop: the files are open.
void DiferirParadas();
// The signal that asked for the stop; 0 while none did. On a thread that
// works for a call (ParadaDelHilo), that call's stop counts too.
int SenalDeParada();

// One call's stop, for a caller in the same process that runs several calls
// at once (an interpreter's threads): a call that fails, or whose caller
// gives up on it, stops alone, while a signal stops every call in flight.
class Parada {
 public:
  Parada();
  Parada(const Parada&) = delete;
  Parada& operator=(const Parada&) = delete;

  // Stops this call only, as signal iSenal would.
  void Pedir(int iSenal);
  // What stopped this call, its own stop or a signal for every call made
  // since it began (PararLlamadas); 0 while nothing did.
  int Senal() const;

 private:
  std::atomic<int> iSenal_{0};
  const std::uint64_t iParadasAntes_;
};

// Stops every call in flight, as signal iSenal (one the caller saw first)
// would; calls begun later start afresh.
void PararLlamadas(int iSenal);

// While it lives, SenalDeParada on the thread that made it answers for p
// as well: the loops of a call look at it where they look at signals.
class ParadaDelHilo {
 public:
  explicit ParadaDelHilo(const Parada& p);
  ~ParadaDelHilo();
  ParadaDelHilo(const ParadaDelHilo&) = delete;
  ParadaDelHilo& operator=(const ParadaDelHilo&) = delete;

 private:
  const Parada* pAntes_;
};

}  // namespace quimeral
