// The command line of quimeral: a plain record of what was asked for, and
// its parser. With no arguments the record asks for the plain run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lab/experimentos/diseno.h"

namespace quimeral::lab {

// Most shares a sweep can be cut into.
inline constexpr std::uint64_t kMaxFragmentos = std::uint64_t{1} << 31;

// One of T equal shares of a sweep's seeds, counted from 0.
struct Fragmento {
  std::uint64_t iIndice = 0;
  std::uint64_t iTotal = 1;
};

// ---------------------------------------------------------------------------
// An experiment over settings: a design of points, replicates at each.

enum class Progreso { kSiTerminal, kLineas, kNada };

struct OpcionesDeExperimento {
  std::vector<Variacion> oVariaciones;          // --vary, in the order given
  std::string sDiseno;                          // --design FILE
  std::optional<std::uint64_t> oMuestra;        // --sample N
  std::optional<std::uint64_t> oSemillaDiseno;  // --design-seed D
  bool bMostrarDiseno = false;                  // --print-design
  std::string sSalida;                          // --output FILE: the rows
  bool bReanudar = false;                       // --resume
  std::string sAgregado;                        // --aggregate FILE
  std::string sCurvas;                          // --curves FILE
  std::string sFilasAAgregar;                   // --aggregate-rows FILE
  Progreso eProgreso = Progreso::kSiTerminal;
  std::optional<double> oAnchoIc;  // --until-ci W
  // Which settings matter: a design over the --vary ranges and its indices.
  std::optional<std::uint64_t> oSobol;       // --sobol N
  std::optional<std::uint64_t> oMorris;      // --morris R
  std::optional<std::uint32_t> oNiveles;     // --levels P
  std::optional<std::uint32_t> oRemuestras;  // --bootstrap B
  std::string sSensibilidad;                 // --sensitivity FILE
  std::string sFilasDeSensibilidad;          // --sensitivity-rows FILE

  bool Sensibilidad() const { return oSobol || oMorris; }

  bool Activo() const { return !oVariaciones.empty() || !sDiseno.empty(); }
};

// ---------------------------------------------------------------------------

struct Opciones {
  std::string sArchivo = "Quimeral.ini";
  std::optional<std::uint32_t> oSemilla;
  // --set KEY=VALUE, in the order given; the key is one of the 22.
  std::vector<std::pair<std::string, std::int32_t>> oAjustes;
  bool bRevisar = false;         // --check
  bool bMostrarAjustes = false;  // --print-settings
  std::optional<std::uint64_t> oMaxCiclos;
  bool bHastaEstable = false;
  std::uint64_t iDesdeCiclo = 0;
  bool bSilencio = false;
  // Files to write; empty for none, "-" for standard output.
  std::string sResumen;
  std::string sDestinos;
  std::string sEstadisticas;
  std::string sMapa;
  std::string sGrafico;
  // A sweep over this many seeds.
  std::optional<std::uint64_t> oReplicas;
  std::size_t iHilos = 0;  // 0: every core
  Fragmento oFragmento;
  OpcionesDeExperimento oExperimento;
};

enum class Analisis {
  kCorrer,      // the options are sound: run
  kRespondido,  // --help or --version: sError holds the text to print, then stop
  kError,       // sError says what is wrong: stop with status 2
};

// Each file option given, with its value ("-" included), in the order of
// --help.
std::vector<std::pair<const char*, const std::string*>> ArchivosPedidos(const Opciones& o);

// Reads argv into oOpciones. On kError, sError holds the message (no line
// end), to be printed with the usage line; on kRespondido, the text asked
// for, to be printed on standard output.
Analisis Analizar(int argc, const char* const* argv, Opciones& oOpciones, std::string& sError);

// "Usage: quimeral [OPTION]... [SETTINGS_FILE]" and where to look for more.
const char* LineaDeUso();

}  // namespace quimeral::lab
