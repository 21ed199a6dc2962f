// The command line of quimeral: a plain record of what was asked for, and
// its parser. With no arguments the record asks for the plain run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archivos/rutas.h"
#include "lab/experimentos/opciones_de_experimento.h"

namespace quimeral::lab {

// Everything the command line asks for: a run's, a sweep's and an
// experiment's options (each room's own record), and which of them to do.
struct Opciones : PedidoDeExperimento {
  bool bRevisar = false;         // --check
  bool bMostrarAjustes = false;  // --print-settings
};

enum class Analisis {
  kCorrer,      // the options are sound: run
  kRespondido,  // --help or --version: sError holds the text to print, then stop
  kError,       // sError says what is wrong: stop with status 2
};

// The files the options ask to read and to write, by the options that
// name them.
ArchivosDeLaCorrida ArchivosDe(const Opciones& o);

// Reads argv into oOpciones. On kError, sError holds the message (no line
// end), to be printed with the usage line; on kRespondido, the text asked
// for, to be printed on standard output.
Analisis Analizar(int argc, const char* const* argv, Opciones& oOpciones, std::string& sError);

// "Usage: quimeral [OPTION]... [SETTINGS_FILE]" and where to look for more.
const char* LineaDeUso();

}  // namespace quimeral::lab
