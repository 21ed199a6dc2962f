// The files a run is asked to write, checked before anything is written:
// none may be the settings file, standard output's file or another output
// (the same file, whatever the name it is given by; an experiment's rows
// bring the files written beside them), and each must be something a run
// can write rows to.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quimeral {

// Files, each with how a message names it (the option that asks for it,
// and its path) and its path.
using Pedidos = std::vector<std::pair<std::string, std::string>>;

struct ArchivosDeLaCorrida {
  std::string sAjustes;  // the settings file, which nothing may overwrite
  Pedidos oEntradas;     // read besides the settings file
  Pedidos oSalidas;      // written; "-" is standard output
};

// Empty when every file asked for can be written without harm to another;
// else why not, naming the options and the files.
std::string RevisarArchivos(const ArchivosDeLaCorrida& a);

// Empty when each file asked for can be written (its folder is there and
// lets it be created, or it is there and may be written); else why not,
// naming the option, the file and the system's reason. Nothing is created:
// the files are opened only once the world is built.
std::string ArchivosQueNoSePuedenEscribir(const Pedidos& oSalidas);

}  // namespace quimeral
