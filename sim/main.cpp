// quimeral: builds a random world from "Quimeral.ini" and runs its survival
// cycles until no organism lives.
//
// Exit status: 0 the run ended; 1 "Quimeral.ini" could not be read; 2 the
// settings were refused; 3 not enough memory; 4 standard output failed.
#include <csignal>
#include <cstdio>
#include <string>

#include "sim/mundo.h"

namespace {

// One line on standard error for each line of `sMotivo`.
int Fallar(int iEstado, const char* sQue, const std::string& sMotivo) {
  std::size_t iDesde = 0;
  for (;;) {
    const std::size_t iFin = sMotivo.find('\n', iDesde);
    const std::string sLinea = sMotivo.substr(iDesde, iFin - iDesde);
    std::fprintf(stderr, "quimeral: %s: %s\n", sQue, sLinea.c_str());
    if (iFin == std::string::npos) return iEstado;
    iDesde = iFin + 1;
  }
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
