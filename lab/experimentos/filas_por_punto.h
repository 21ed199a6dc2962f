// Merged experiment rows read back point by point, as --aggregate-rows and
// --sensitivity-rows take them: every row is checked (a header of settings,
// each once; rows of the experiment, in point order, one point's rows with
// one point's values and exactly its seeds (semillas.h); no line past
// kMaxLinea), a cut last row is dropped saying so, and each point is handed
// over whole.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/resultados.h"
#include "lab/experimentos/agregado.h"
#include "lab/experimentos/cupo.h"
#include "lab/experimentos/filas.h"
#include "lab/experimentos/objetivo.h"
#include "lab/experimentos/semillas.h"

namespace quimeral::lab {

// What the reader hands over; each gives empty when it takes it, else why
// the rows cannot be taken (said at the line that showed it).
struct TomasDeFilas {
  // The header's keys.
  std::function<std::string(const std::vector<std::string>&)> fCabecera;
  // A point once its last row is read: its first row, its count of rows
  // and their aggregate.
  std::function<std::string(const FilaDeCorrida&, std::uint64_t, const Agregado&)> fPunto;
};

// Reads the rows of sEntrada (- standard input) given to sOpcion, to t,
// each point aggregated under oObjetivo (its first rows the pilot's), its
// seeds those of oSemillas, the seeds of the point being read held to oCupo
// (from a pipe, endless rows of one point would hold them without end);
// kArchivoIlegible when they cannot be read, kRechazado naming the line and
// what is wrong, or what t refused, kSinMemoria naming the line past the
// cupo.
[[nodiscard]] Resultado LeerFilasPorPunto(const std::string& sOpcion, const std::string& sEntrada,
                                          const std::optional<Objetivo>& oObjetivo,
                                          const SemillasPedidas& oSemillas, const TomasDeFilas& t,
                                          Cupo oCupo);

}  // namespace quimeral::lab
