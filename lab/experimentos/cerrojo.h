// An experiment's rows are written by one process at a time: FILE.lock,
// beside them, is locked (flock) for as long as the experiment runs. The
// system lets the lock go when the process ends, however it ends, so the
// lock of a killed run blocks no one; the file says which process holds
// it, and is removed by that process when it is done.
#pragma once

#include <string>

#include "common/resultados.h"

namespace quimeral::lab {

// FILE.lock, beside the rows FILE.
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

 private:
  int iDescriptor_ = -1;
  std::string sRuta_;
};

}  // namespace quimeral::lab
