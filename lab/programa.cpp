#include "lab/programa.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "lab/barrido.h"
#include "lab/experimento.h"
#include "lab/rutas.h"

namespace quimeral::lab {

namespace {

// A standard descriptor the caller left closed would be taken by the first
// file opened, which would then receive text meant for another stream. Each
// is held by /dev/null instead; standard output read-only, so that writing
// to it fails (EBADF) just as writing to a closed descriptor does.
void OcuparDescriptoresCerrados() {
  for (int iDescriptor = STDIN_FILENO; iDescriptor <= STDERR_FILENO; ++iDescriptor) {
    if (fcntl(iDescriptor, F_GETFD) != -1 || errno != EBADF) continue;
    const int iNulo = open("/dev/null", iDescriptor == STDERR_FILENO ? O_WRONLY : O_RDONLY);
    if (iNulo < 0 || iNulo == iDescriptor) continue;  // the lowest free one is this one
    dup2(iNulo, iDescriptor);
    close(iNulo);
  }
}

}  // namespace

int Programa(int argc, const char* const* argv) {
  OcuparDescriptoresCerrados();
#ifdef SIGPIPE
  // A reader that goes away must show up as a failed write, not kill us.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  Opciones oOpciones;
  std::string sError;
  switch (Analizar(argc, argv, oOpciones, sError)) {
    case Analisis::kRespondido: return Codigo(Imprimir(sError));
    case Analisis::kError:
      std::fprintf(stderr, "quimeral: %s\n%s\n", sError.c_str(), LineaDeUso());
      return Codigo(Estado::kRechazado);
    case Analisis::kCorrer: break;
  }
  if (oOpciones.bRevisar) return Codigo(Revisar(oOpciones));
  if (oOpciones.bMostrarAjustes) return Codigo(MostrarAjustes(oOpciones));
  // Before anything is written, so that a refused run harms no file.
  if (const std::string s = RevisarArchivos(oOpciones); !s.empty()) {
    std::fprintf(stderr, "quimeral: %s\n", s.c_str());
    return Codigo(Estado::kRechazado);
  }
  if (oOpciones.oReplicas) return Codigo(Barrer(oOpciones));
  return Codigo(Experimentar(oOpciones));
}

}  // namespace quimeral::lab
