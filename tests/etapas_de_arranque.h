// The one way in to Arranque's stages, for tests and benchmarks that drive
// setup a stage at a time: the program only ever builds a world whole.
#pragma once

#include <cstdint>

#include "sim/arranque.h"

namespace quimeral {

struct EtapasDeArranque {
  Arranque& a;

  Resultado Reservar() { return a.Reservar(); }
  void Sembrar(std::int64_t tSemilla) { a.Sembrar(tSemilla); }
  void CrearMateriales() { a.CrearMateriales(); }
  void CrearEspecies() { a.CrearEspecies(); }
  Especie& AbrirEspecie(std::uint32_t j) { return a.AbrirEspecie(j); }
  void CrearOrganismos() { a.CrearOrganismos(); }
  Retorno ArmarOrganismo(std::uint32_t j, std::uint32_t s) {
    return a.ArmarOrganismo(j, s);
  }
};

}  // namespace quimeral
