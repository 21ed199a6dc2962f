// What an experiment over settings is asked for: a design of points,
// replicates at each, and its files. The command line reads into this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lab/barridos/barrido.h"
#include "lab/experimentos/diseno.h"

namespace quimeral::lab {

struct OpcionesDeExperimento {
  std::vector<Variacion> oVariaciones;          // --vary, in the order given
  std::string sDiseno;                          // --design FILE
  std::optional<std::uint64_t> oMuestra;        // --sample N
  std::optional<std::uint64_t> oSemillaDiseno;  // --design-seed D
  bool bMostrarDiseno = false;                  // --print-design
  std::string sSalida;                          // --output FILE: the rows
  bool bReanudar = false;                       // --resume
  bool bSobrescribir = false;                   // --overwrite
  std::string sAgregado;                        // --aggregate FILE
  std::string sCurvas;                          // --curves FILE
  std::string sFilasAAgregar;                   // --aggregate-rows FILE
  std::optional<double> oAnchoIc;               // --until-ci W
  std::optional<double> oAnchoNunca;            // --until-ci-share V

  bool ConObjetivo() const { return oAnchoIc || oAnchoNunca; }
  bool bLogX = false;  // --log-x
  // --plot-points LIST: as written, and its points ascending (none: the first ones).
  std::string sPuntosDibujados;
  std::vector<std::uint64_t> oPuntosDibujados;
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

// An experiment runs each point as a sweep of its seeds: the sweep's
// options, and the experiment's own.
struct PedidoDeExperimento : OpcionesDeBarrido {
  OpcionesDeExperimento oExperimento;
};

}  // namespace quimeral::lab
