// An organism: one individual of a species, built from free materials, with a
// stability that must stay inside its species' band for it to live.
#pragma once

#include <cstdint>

namespace quimeral {

struct Organismo {
  std::int32_t iEspecie;
  std::int32_t iEstabilidad;
  // Its materials' ids, in the order claimed, are entries iPrimerMaterial to
  // iPrimerMaterial + iNumMateriales - 1 of the world's claims block.
  std::uint32_t iPrimerMaterial;
  std::uint32_t iNumMateriales;
  std::uint8_t bVive;
};

}  // namespace quimeral
