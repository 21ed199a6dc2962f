// The blocks a world holds once set up and the scratch its setup holds for a
// while, listed once: setup allocates them through this list and the memory
// estimate adds them up through it, so the two cannot drift apart.
#pragma once

#include <cstdint>

#include "common/arreglo.h"
#include "sim/mundo.h"

namespace quimeral {

// What setup takes for a while beside the world's blocks. Organism
// assembly: the free materials of type t are always the tail
// piPorTipo[piLibre[t] .. piInicioTipo[t + 1]) of that type's ids in index
// order, since they are claimed lowest index first and never freed. These
// lists are all there is to know which materials are claimed: they are
// built once, with every material free, before the first claim.
struct RepartoDeMateriales {
  Arreglo<std::uint32_t> piPorTipo;
  Arreglo<std::uint32_t> piInicioTipo;
  Arreglo<std::uint32_t> piLibre;
  Arreglo<std::uint8_t> bEnReceta;  // types already in the recipe being drawn
  bool bListo = false;
};

// The counts and bounds of m, from its settings (already checked).
void CopiarCuentas(Mundo& m);

// The one list of the blocks setup takes, in its order, for the counts of m
// and the scratch r (each const or not): Visitar(oArreglo, iElementos, sQue)
// for each, sQue naming what is missing when it cannot be had. The walk
// stops, with false, at the first Visitar that returns false.
template <typename M, typename R, typename F>
bool CadaBloque(M& m, R& r, F&& Visitar) {
  const std::uint64_t iEntradas = std::uint64_t{m.iNumEspecies} * m.iTiposPorEspecie;
  const std::uint64_t iTipos = m.TiposPosibles();
  const char* const sRecetas = "las recetas (iTotalEsp, iTipMatEsp)";
  const char* const sReparto = "los materiales de los organismos (iTotalMat)";
  return Visitar(m.pAmbientes, m.iNumAmbientes, "los ambientes (iTotalAmb)") &&
         Visitar(m.pTipos, m.iNumTipos, "los tipos (iTotalTip)") &&
         Visitar(m.pMateriales, m.iNumMateriales, "los materiales (iTotalMat)") &&
         Visitar(m.pEspecies, m.iNumEspecies, "las especies (iTotalEsp)") &&
         Visitar(m.pOrganismos, m.iNumOrganismos, "los organismos (iTotalOrg)") &&
         Visitar(m.piRecetaTipos, iEntradas, sRecetas) &&
         Visitar(m.piRecetaCantidades, iEntradas, sRecetas) &&
         Visitar(r.bEnReceta, iTipos, sRecetas) &&
         Visitar(m.piReclamados, m.iNumMateriales, sReparto) &&
         Visitar(r.piPorTipo, m.iNumMateriales, sReparto) &&
         Visitar(r.piInicioTipo, iTipos + 1, sReparto) && Visitar(r.piLibre, iTipos, sReparto);
}

}  // namespace quimeral
