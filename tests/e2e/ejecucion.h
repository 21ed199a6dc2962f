// Runs the built quimeral program as a child process in a directory of its
// own, under the scripted clock, and collects what it printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/prueba.h"

namespace quimeral::e2e {

using prueba::DirectorioTemporal;

// Where the program's standard output goes.
enum class Destino {
  kTubo,             // a pipe that is read; at iTope bytes the program is killed
  kTuboQueSeCierra,  // a pipe whose reader goes away after iTope bytes
  kCerrada,          // no standard output at all (descriptor 1 closed)
  kLleno,            // /dev/full: every write fails with "no space left"
  kTuboSinEspera,    // a pipe that is read, whose writing end does not wait (O_NONBLOCK)
};

// Who gets a run's signal.
enum class Blanco {
  kPrograma,    // the program alone
  kGrupo,       // its whole process group, as a shell's Ctrl-\ or `timeout -s KILL` sends
                // it (the program then leads a group of its own)
  kEscritores,  // the processes the program started (the writers of its files), not it
};

struct Ejecucion {
  std::filesystem::path oDirectorio;     // working directory of the run
  std::vector<std::string> oArgumentos;  // after the program's name
  Destino eDestino = Destino::kTubo;
  std::size_t iTope = std::size_t{16} << 20;
  // First second of the scripted clock (the seed is the one after it);
  // none runs the program on the real clock.
  std::optional<std::int64_t> oPrimerSegundo = 1700000000;
  int iPlazoSegundos = 120;  // a run still going then is killed
  // When the tests run as root, the program runs as the unprivileged user
  // 65534 instead, so that file permissions apply to it.
  bool bSinPrivilegios = false;
  // Descriptor 2 closed instead of read (sErrores stays empty).
  bool bErroresCerrados = false;
  // The program's address space, in bytes (ulimit -v); none: no limit.
  std::optional<std::uint64_t> oTopeMemoria{};
  // A control group folder the program is moved into before it starts
  // (through its cgroup.procs); empty: it stays in ours.
  std::filesystem::path oGrupo{};
  // The largest file the program may write, in bytes (ulimit -f).
  std::optional<std::uint64_t> oTopeArchivo{};
  // A signal sent to the program iSenalTrasMs milliseconds after it starts.
  int iSenal = 0;
  int iSenalTrasMs = 0;
  Blanco eBlanco = Blanco::kPrograma;
  // Variables added to the environment ("LANG=es_ES.UTF-8"). The locale's
  // variables of the tests' own environment never reach the program: a run
  // speaks English unless given kEnEspanol.
  std::vector<std::string> oEntorno{};
};

// The environment of a Spanish-speaking user, with the locale made for the
// tests in the build tree (no locale need be installed).
inline const std::vector<std::string> kEnEspanol = {"LANG=es_ES.UTF-8",
                                                    "LOCPATH=" QUIMERAL_LOCPATH};

// A warning's line, in either language (the lab's own warnings, not yet
// English, say "aviso:").
bool EsAviso(std::string_view sLinea);

// What a run of the program did: how it ended and what it printed.
struct Proceso {
  int iEstado = -1;       // exit status; -1 when a signal ended the program
  int iSenal = 0;         // the signal that ended it, 0 when it exited
  bool bVencido = false;  // killed because the time ran out
  bool bCortado = false;  // killed because stdout reached iTope bytes
  std::string sSalida;
  std::string sErrores;
};

Proceso Correr(const Ejecucion& oEjecucion);

// The output after the banner (its first 8 line breaks); none when the
// output holds fewer.
std::optional<std::string> SinPresentacion(const std::string& sSalida);

// Checks a run that was built and run: it ended well, or it was still
// printing cycles when it was stopped.
void EsperarMarcha(const Proceso& r);

// True when every line of `sErrores` is a warning about the settings file
// (none says the run failed) and there are no more than a screenful.
bool SoloAvisos(const std::string& sErrores);

// The whole contents of a file.
std::string LeerArchivo(const std::filesystem::path& oRuta);

// The fields of s between each c (a trailing c ends an empty field), and
// the lines of s: what a test reads a CSV row and a file back with.
std::vector<std::string> Partir(const std::string& s, char c);
std::vector<std::string> Lineas(const std::string& s);

}  // namespace quimeral::e2e
