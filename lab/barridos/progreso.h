// How far an experiment has got, on standard error: on a terminal one line
// rewritten in place; for batch logs plain lines every few seconds. Never
// on standard output.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "lab/barridos/barrido.h"

namespace quimeral::lab {

struct Avance {
  std::uint64_t iHechas = 0, iTotal = 0;  // runs
  std::uint64_t iPuntosHechos = 0, iPuntos = 0;  // no points: a sweep
  double fSegundos = 0;  // since the start
  // Runs an earlier process made (a resume): done, but not at this rate.
  std::uint64_t iPrevias = 0;
  // What the runs made here and those still to make cost, in any unit
  // (0 when unknown: every run then costs the same), for the time left.
  double fCostoHecho = 0, fCostoQueFalta = 0;
};

// "runs 120/3000 (4.0%), points 4/100, 35.2 runs/s, elapsed 0:00:03, left 0:01:22";
// the rate and the time left once some run is done here.
std::string TextoDeAvance(const Avance& a);

class Avisador {
 public:
  // kSiTerminal shows nothing unless standard error is a terminal.
  explicit Avisador(Progreso eModo);
  // Whether anything will be shown.
  bool Muestra() const { return eModo_ != Progreso::kNada; }
  // After each run: prints when it is time to.
  void Anotar(Avance a);
  // The last line, and a line end on a terminal.
  void Terminar(Avance a);

 private:
  void Mostrar(const Avance& a);

  Progreso eModo_;
  std::chrono::steady_clock::time_point tInicio_, tUltimo_;
};

}  // namespace quimeral::lab
