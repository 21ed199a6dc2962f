// A file made anew without losing the old one on the way: it is written
// as a new file beside the old, which it takes the place of only once it
// is whole. A run that fails or is refused part way leaves the old file as
// it was (or none, when there was none).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "common/resultados.h"

namespace quimeral {

class Reemplazo {
 public:
  Reemplazo() = default;
  // The new file is removed unless it took the old one's place.
  ~Reemplazo();
  Reemplazo(const Reemplazo&) = delete;
  Reemplazo& operator=(const Reemplazo&) = delete;

  // The file to write instead of sRuta: one beside it ("sRuta.tmp-PID")
  // when sRuta is a regular file or is not there; sRuta itself when it
  // cannot be replaced (standard output "-", a FIFO, a device). Through a
  // link, the real file is the one replaced.
  const std::string& Preparar(const std::string& sRuta);
  // The new file, once written and closed, in place of the old one.
  [[nodiscard]] Resultado Colocar();

 private:
  std::string sDestino_, sNuevo_;  // sNuevo_ empty when written in place
  std::optional<mode_t> oModo_;    // the old file's, when there was one
};

}  // namespace quimeral
