// The results. The operations of the world's records return a Retorno, the
// values they have always given; whatever can stop a run is a Resultado,
// which the lab turns into the exit status in one place. The two never mix:
// each is a type of its own, and no value of one reads as the other.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quimeral {

// What a record's operation did. Every caller decides what a result means
// for it: dropping one is written out, with why.
enum class [[nodiscard]] Retorno : std::int32_t{
    kHecho = 1,              // done
    kRechazado = -1,         // refused: shares not adding up to 100, too few free materials
    kSinMemoria = 10,        // an array or list cannot be had
    kLongitudExcesiva = 11,  // a formula length setting past 49
};

// What Arranque::LeerConfiguracion did with the settings file.
enum class [[nodiscard]] RetornoDeLectura : std::int32_t{
    kLeido = 0,             // read to its end
    kIlegible = -1,         // it could not be opened or read
    kDemasiadoGrande = -2,  // too large to be a settings file
};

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
