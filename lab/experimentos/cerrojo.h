// An experiment's rows are written by one process at a time: FILE.lock,
// beside them, is locked (flock) for as long as the experiment or a writer
// of its files runs. The system lets the lock go when they have ended,
// however they end, so the lock of a killed run blocks no one once its
// writers are done; the file says which process holds it, and is removed
// by that process when it is done.
#pragma once

#include <chrono>
#include <string>

#include "common/resultados.h"

namespace quimeral::lab {

// How long a run waits for the writers of a run that has ended (killed) to
// write their last rows and let the lock go.
inline constexpr std::chrono::seconds kEsperaDeEscritores{5};

// FILE.lock, beside the real rows FILE: two names of the rows (a symbolic
// link) share one lock. (Hard links are refused before: their locks would
// be two.)
std::string RutaDeCerrojo(const std::string& sFilas);

class Cerrojo {
 public:
  Cerrojo() = default;
  ~Cerrojo();
  Cerrojo(const Cerrojo&) = delete;
  Cerrojo& operator=(const Cerrojo&) = delete;

  // Takes the lock of the rows sFilas; fails (status 2) naming the process
  // that holds it, or (status 4) when its file cannot be made.
  [[nodiscard]] Resultado Tomar(const std::string& sFilas);
  // The locked file's descriptor (-1 while not held). A process that
  // inherits it holds the lock with this one: the lock lasts until every
  // holder has ended, so the writers of the files hold it too.
  int Descriptor() const { return iDescriptor_; }

 private:
  int iDescriptor_ = -1;
  std::string sRuta_;
};

}  // namespace quimeral::lab
