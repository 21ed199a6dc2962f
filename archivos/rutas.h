// The files a run is asked to write, checked before anything is written:
// none may be the settings file, standard output's file or another output
// (the same file, whatever the name it is given by; an experiment's rows
// bring the files written beside them), and each must be something a run
// can write rows to. A file is known by what it is, not by its name: two
// names of one file are one file, and the files made beside a file are made
// beside the real one.
#pragma once

#include <string>
#include <string_view>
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

// The real file sRuta names: a link in its last part followed (and any link
// it leads to), then its folder by its real path, so that every name of
// one file gives the same path. "" and "-" are left as they are, and so is
// a path whose folder cannot be resolved (opening it says what is wrong).
std::string RutaReal(const std::string& sRuta);

// The file sRuta + sSufijo beside the real file sRuta names (FILE.lock
// beside the rows FILE), by the name a message gives it: as written when
// its last part is no link, for it then lies in the real file's folder by
// whatever path that folder is reached; else beside the real file.
std::string RutaAlLado(const std::string& sRuta, std::string_view sSufijo);

// Empty when every file asked for can be written without harm to another;
// else why not, naming the options and the files. A character device
// (/dev/null, a terminal) may take several files; a regular file with more
// than one name (hard links) is refused, for another run could write it
// by the other name unseen.
std::string RevisarArchivos(const ArchivosDeLaCorrida& a);

// Empty when each file asked for can be written (its folder is there and
// lets it be created, or it is there and may be written); else why not,
// naming the option, the file and the system's reason. Nothing is created:
// the files are opened only once the world is built.
std::string ArchivosQueNoSePuedenEscribir(const Pedidos& oSalidas);

}  // namespace quimeral
