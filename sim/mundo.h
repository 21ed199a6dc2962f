// The world record: the settings, the working counts and bounds, the five
// entity arrays, the recipes and claims, and the seed; one instance for the
// whole run, and questions about it. Arranque (sim/arranque.h) builds it;
// what happens after setup is the business of Destinos (each organism's
// fate) and the run loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/arreglo.h"
#include "settings/configuracion.h"
#include "sim/ambiente.h"
#include "sim/especie.h"
#include "sim/indice_ambientes.h"
#include "sim/material.h"
#include "sim/organismo.h"
#include "sim/tipo.h"

namespace quimeral {

struct Mundo {
  Configuracion oConfig;
  std::uint32_t iNumAmbientes = 0;
  Arreglo<Ambiente> pAmbientes;
  std::uint32_t iNumTipos = 0;
  Arreglo<Tipo> pTipos;
  std::uint32_t iNumMateriales = 0;
  Arreglo<Material> pMateriales;
  std::uint32_t iNumEspecies = 0;
  Arreglo<Especie> pEspecies;
  std::uint32_t iTiposPorEspecie = 0;
  std::uint32_t iMaxPorTipo = 0;
  std::uint32_t iNumOrganismos = 0;
  Arreglo<Organismo> pOrganismos;
  std::uint32_t iXmin = 0;
  std::uint32_t iYmin = 0;
  std::uint32_t iXmax = 0;
  std::uint32_t iYmax = 0;
  std::int64_t tReloj = 0;  // the seed, once seeded

  // The species' recipes, iTiposPorEspecie entries a species, and the ids of
  // the materials claimed by organisms, each organism's ids together.
  Arreglo<std::int32_t> piRecetaTipos;
  Arreglo<std::int32_t> piRecetaCantidades;
  Arreglo<std::int32_t> piReclamados;
  std::uint32_t iNumReclamados = 0;

  // The environments' summed value at (x, y). fTrabajo (kCeldasTrabajo
  // cells) and bFallo are the evaluator's scratch: each thread has its own.
  float ValorAmbientes(std::uint32_t x, std::uint32_t y, float* fTrabajo,
                       std::uint8_t& bFallo) const;

  std::span<const std::int32_t> MaterialesDe(const Organismo& o) const {
    return {piReclamados.data() + o.iPrimerMaterial, o.iNumMateriales};
  }
  // The environments' grid, once built from the environments.
  const IndiceAmbientes& Indice() const { return oIndice_; }
  // An index that cannot be had is left unused (Listo() false): the sums
  // then visit every environment, to the same values.
  void IndexarAmbientes() { static_cast<void>(oIndice_.Construir(pAmbientes.Todo())); }

  // The types a material can have: fewer than iNumTipos when draws cannot
  // reach them all.
  std::uint32_t TiposPosibles() const;

 private:
  IndiceAmbientes oIndice_;
};

}  // namespace quimeral
