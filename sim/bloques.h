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

// What a block is for, which names the settings that size it when it
// cannot be had.
enum class Reserva { kAmbientes, kTipos, kMateriales, kEspecies, kOrganismos, kRecetas, kReparto };

// The one list of the blocks setup takes, in its order, for the counts of m
// and the scratch r (each const or not): Visitar(oArreglo, iElementos, eQue)
// for each. The walk stops, with false, at the first Visitar that returns
// false.
template <typename M, typename R, typename F>
bool CadaBloque(M& m, R& r, F&& Visitar) {
  const std::uint64_t iEntradas = std::uint64_t{m.iNumEspecies} * m.iTiposPorEspecie;
  const std::uint64_t iTipos = m.TiposPosibles();
  constexpr Reserva eRecetas = Reserva::kRecetas;
  constexpr Reserva eReparto = Reserva::kReparto;
  return Visitar(m.pAmbientes, m.iNumAmbientes, Reserva::kAmbientes) &&
         Visitar(m.pTipos, m.iNumTipos, Reserva::kTipos) &&
         Visitar(m.pMateriales, m.iNumMateriales, Reserva::kMateriales) &&
         Visitar(m.pEspecies, m.iNumEspecies, Reserva::kEspecies) &&
         Visitar(m.pOrganismos, m.iNumOrganismos, Reserva::kOrganismos) &&
         Visitar(m.piRecetaTipos, iEntradas, eRecetas) &&
         Visitar(m.piRecetaCantidades, iEntradas, eRecetas) &&
         Visitar(r.bEnReceta, iTipos, eRecetas) &&
         Visitar(m.piReclamados, m.iNumMateriales, eReparto) &&
         Visitar(r.piPorTipo, m.iNumMateriales, eReparto) &&
         Visitar(r.piInicioTipo, iTipos + 1, eReparto) && Visitar(r.piLibre, iTipos, eReparto);
}

}  // namespace quimeral
