#include "lab/programa.h"

#include <csignal>
#include <cstdio>

#include "hilos/hilos.h"
#include "lab/barrido.h"
#include "lab/experimento.h"
#include "lab/experimentos/ejecutar.h"

namespace quimeral::lab {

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
  if (oOpciones.bRevisar) return Codigo(Revisar(oOpciones));
  if (oOpciones.bMostrarAjustes) return Codigo(MostrarAjustes(oOpciones));
  // The threads the process may use, decided once for the whole run.
  const std::uint32_t iNucleos = NucleosDisponibles();
  if (!oOpciones.oExperimento.sFilasAAgregar.empty()) return Codigo(AgregarFilas(oOpciones));
  if (oOpciones.oExperimento.Activo()) return Codigo(EjecutarDiseno(oOpciones, iNucleos));
  if (oOpciones.oReplicas) return Codigo(Barrer(oOpciones, iNucleos));
  return Codigo(Experimentar(oOpciones, iNucleos));
}

}  // namespace quimeral::lab
