#include "lab/programa.h"

#include <csignal>
#include <cstdio>

#include "hilos/hilos.h"
#include "lab/barrido.h"
#include "lab/experimento.h"
#include "lab/experimentos/ejecutar.h"

namespace quimeral::lab {

namespace {

// What the options ask for, up to what stops it.
Resultado Correr(const Opciones& oOpciones) {
  if (oOpciones.bRevisar) return Revisar(oOpciones);
  if (oOpciones.bMostrarAjustes) return MostrarAjustes(oOpciones);
  // The threads the process may use, decided once for the whole run.
  const std::uint32_t iNucleos = NucleosDisponibles();
  if (!oOpciones.oExperimento.sFilasAAgregar.empty()) return AgregarFilas(oOpciones);
  if (oOpciones.oExperimento.Activo()) return EjecutarDiseno(oOpciones, iNucleos);
  if (oOpciones.oReplicas) return Barrer(oOpciones, iNucleos);
  return Experimentar(oOpciones, iNucleos);
}

}  // namespace

int Programa(int argc, const char* const* argv) {
#ifdef SIGPIPE
  // A reader that goes away must show up as a failed write, not kill us.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  Opciones oOpciones;
  std::string sError;
  switch (Analizar(argc, argv, oOpciones, sError)) {
    case Analisis::kRespondido: return Codigo(Estado::kTerminado);
    case Analisis::kError:
      std::fprintf(stderr, "quimeral: %s\n%s\n", sError.c_str(), LineaDeUso());
      return Codigo(Estado::kRechazado);
    case Analisis::kCorrer: break;
  }
  // Whatever stopped the run is told here, and only here.
  const Resultado r = Correr(oOpciones);
  for (const std::string& s : r.sMotivos) std::fprintf(stderr, "quimeral: %s\n", s.c_str());
  return Codigo(r.eEstado);
}

}  // namespace quimeral::lab
