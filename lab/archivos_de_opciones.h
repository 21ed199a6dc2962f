// The options that name a file, each once, with the member it is read into
// and what the run does with it: the one list the check of paths and
// --list-inputs read (an option that names a file enters it, or no check
// sees it).
#pragma once

#include <span>
#include <string>

#include "archivos/rutas.h"
#include "common/resultados.h"
#include "lab/opciones.h"

namespace quimeral::lab {

enum class Uso {
  kLeido,    // read: no output may be it
  kEscrito,  // written: by this run alone, no lock (two runs given one write over each other)
  kFilas,    // an experiment's rows, the record a resume goes on from: locked across
             // processes, with its manifest and lock beside it
};

struct OpcionDeArchivo {
  const char* sOpcion;
  const std::string& (*Valor)(const Opciones&);  // "" when not given
  Uso eUso;
};

// In the order of --help, which is the order messages name them in.
std::span<const OpcionDeArchivo> OpcionesDeArchivo();

// The files the options ask to read and to write, by the options that
// name them, with the files written beside an experiment's rows.
ArchivosDeLaCorrida ArchivosDe(const Opciones& o);

// What --list-inputs prints: every file the run would read, one a line
// (the settings file, named or implicit, when the run reads one; then
// each read option's file); standard input is no file and is left out.
// A name with a line break in it cannot be told on one line: refused.
[[nodiscard]] Resultado ListaDeEntradas(const Opciones& o, std::string& sLista);

}  // namespace quimeral::lab
