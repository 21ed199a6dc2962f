// The one list of result codes. Operations of the world's records report
// with these integers; the first four keep the values the records have
// always given. The program turns the outcome of a run into an exit status.
#pragma once

namespace quimeral {

inline constexpr int kHecho = 1;  // done
inline constexpr int kRechazado =
    -1;  // refused: shares not adding up to 100, too few free materials
inline constexpr int kSinMemoria = 10;              // an array or text cannot be had
inline constexpr int kLongitudExcesiva = 11;        // a formula length setting past 49
inline constexpr int kConfiguracionRechazada = -2;  // the settings make no runnable world
inline constexpr int kSalidaFallida = -3;           // an output failed

// Mundo::LeerConfiguracion alone reports with these two.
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

}  // namespace quimeral
