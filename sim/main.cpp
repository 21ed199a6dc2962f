// quimeral: builds a random world from "Quimeral.ini" and runs its survival
// cycles until no organism lives.
//
// Exit status: 0 the run ended; 1 "Quimeral.ini" could not be read; 2 the
// settings were refused; 3 not enough memory; 4 standard output failed.
#include <csignal>
#include <cstdio>

#include "sim/mundo.h"

namespace {

int Fallar(int iEstado, const char* sQue, const std::string& sMotivo) {
  std::fprintf(stderr, "quimeral: %s: %s\n", sQue, sMotivo.c_str());
  return iEstado;
}

}  // namespace

int main() {
#ifdef SIGPIPE
  // A reader that goes away must show up as a failed write, not kill us.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  quimeral::Salida oSalida(stdout);
  quimeral::Mundo oMundo(oSalida);
  const std::string sSalida = "no se pudo escribir en la salida estandar";
  switch (oMundo.Inicializar()) {
    case quimeral::kHecho: break;
    case quimeral::kConfiguracionRechazada:
      return Fallar(2, "configuracion rechazada (Quimeral.ini)", oMundo.Motivo());
    case quimeral::kSinMemoria: return Fallar(3, "memoria insuficiente", oMundo.Motivo());
    default: return Fallar(4, "error de salida", sSalida);
  }
  if (!oMundo.Ejecutar()) return Fallar(4, "error de salida", sSalida);
  return oMundo.ArchivoLeido() ? 0 : 1;
}
