// The result codes. Operations of the world's records report with these
// integers, the values the records have always given; whatever can stop a
// run is a Resultado, which the lab turns into the exit status in one place.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quimeral {

inline constexpr int kHecho = 1;  // done
inline constexpr int kRechazado =
    -1;  // refused: shares not adding up to 100, too few free materials
inline constexpr int kSinMemoria = 10;              // an array or text cannot be had
inline constexpr int kLongitudExcesiva = 11;        // a formula length setting past 49
inline constexpr int kConfiguracionRechazada = -2;  // too large to be a settings file

// Arranque::LeerConfiguracion alone reports with these two.
inline constexpr int kArchivoLeido = 0;      // the settings file was read to its end
inline constexpr int kArchivoIlegible = -1;  // it could not be opened or read

// Exit statuses of the program.
enum class Estado : int {
  kTerminado = 0,        // the run ended (or stopped where it was asked to)
  kArchivoIlegible = 1,  // the settings file could not be opened or read
  kRechazado = 2,        // bad settings, options or usage
  kSinMemoria = 3,       // not enough memory for the world
  kSalidaFallida = 4,    // an output failed; the run stopped at once
};

inline constexpr int Codigo(Estado e) { return static_cast<int>(e); }

// What stops a run, or nothing: its status and why, one line a reason (an
// output that failed says why itself, through its error).
struct [[nodiscard]] Resultado {
  Estado eEstado = Estado::kTerminado;
  std::vector<std::string> sMotivos;

  static Resultado Fallo(Estado e, std::string sMotivo) { return {e, {std::move(sMotivo)}}; }
  bool Bien() const { return eEstado == Estado::kTerminado; }
};

}  // namespace quimeral
