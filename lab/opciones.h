// The command line of quimeral: a plain record of what was asked for, and
// its parser. With no arguments the record asks for the plain run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/resultados.h"
#include "lab/experimentos/opciones_de_experimento.h"

namespace quimeral::lab {

// Everything the command line asks for: a run's, a sweep's and an
// experiment's options (each room's own record), and which of them to do.
struct Opciones : PedidoDeExperimento {
  bool bRevisar = false;         // --check
  bool bMostrarAjustes = false;  // --print-settings
  bool bListarEntradas = false;  // --list-inputs
  std::string sRespuesta;        // --help, --version: the text to print instead of a run
};

// Reads argv into oOpciones. A failure is kRechazado with the one line that
// says what is wrong (no line end), to be printed with the usage line;
// --help and --version leave their text in sRespuesta.
[[nodiscard]] Resultado Analizar(int argc, const char* const* argv, Opciones& oOpciones);

// "Usage: quimeral [OPTION]... [SETTINGS_FILE]" and where to look for more.
std::string LineaDeUso();

}  // namespace quimeral::lab
