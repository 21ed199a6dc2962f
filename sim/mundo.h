// The world record: the settings, the working counts and bounds, the five
// entity arrays and the clock second; one instance for the whole run. Setup
// (Inicializar) builds the world stage by stage in a fixed order, which also
// fixes the order of every random draw. What happens after setup is the
// business of Destinos (each organism's fate) and the run loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/arreglo.h"
#include "common/resultados.h"
#include "random/reloj.h"
#include "salida/salida.h"
#include "settings/configuracion.h"
#include "sim/ambiente.h"
#include "sim/especie.h"
#include "sim/indice_ambientes.h"
#include "sim/material.h"
#include "sim/organismo.h"
#include "sim/tipo.h"

namespace quimeral {

// The start banner.
void Presentar(Salida& oSalida);

struct Mundo {
  explicit Mundo(Salida& oSalida, const Reloj& oReloj = RelojDelSistema());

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
  std::int64_t tReloj = 0;  // start second; after Sembrar, the seed
  // Threads the setup stages may use; 0: one for each core this process may
  // run on. Large stages are split into blocks, whose results do not depend
  // on the number of threads.
  std::uint32_t iMaxHilos = 0;

  // The species' recipes, iTiposPorEspecie entries a species, and the ids of
  // the materials claimed by organisms, each organism's ids together.
  Arreglo<std::int32_t> piRecetaTipos;
  Arreglo<std::int32_t> piRecetaCantidades;
  Arreglo<std::int32_t> piReclamados;
  std::uint32_t iNumReclamados = 0;

  // Where the settings come from, and the seed to use instead of waiting for
  // the next clock second (that second's run is then reproduced exactly).
  std::string sArchivo = "Quimeral.ini";
  std::optional<std::uint32_t> oSemilla;

  // Banner, settings file, then Construir. Returns kHecho, kSinMemoria,
  // kConfiguracionRechazada or kSalidaFallida; Motivo() then tells why.
  int Inicializar();
  // Every stage after the settings file: copy and check the settings,
  // allocate, seed, create the entities and print both reports.
  int Construir();

  // kArchivoLeido when the file was read; kArchivoIlegible (after printing
  // the open-failure message) when it could not be opened or read;
  // kConfiguracionRechazada when it is too large to be a settings file.
  // Warnings about the file, and the system's reason when it was not read,
  // go to standard error.
  int LeerConfiguracion();
  void Sembrar();
  // Organism j of species s, from the lowest free materials of each type
  // of its recipe: kHecho; kRechazado (j dead, nothing claimed) when too few
  // are free; kSinMemoria when the lists of free materials cannot be had.
  int ArmarOrganismo(std::uint32_t j, std::uint32_t s);
  // The environments' summed value at (x, y). fTrabajo (kCeldasTrabajo
  // cells) and bFallo are the evaluator's scratch: each thread has its own.
  float ValorAmbientes(std::uint32_t x, std::uint32_t y, float* fTrabajo,
                       std::uint8_t& bFallo) const;

  // Stages of Construir, in their order.
  void CopiarConfiguracion();
  // Every block of CadaBloque, in its order; the first that cannot be had
  // stops with kSinMemoria (the blocks before it stay). Refuses at once,
  // with kSinMemoria too, a world that MemoriaDelMundo finds too large.
  int Reservar();
  void CrearAmbientes();
  void CrearTipos();
  void CrearMateriales();
  void CrearEspecies();
  // Species j with its id and its recipe's place in the recipe blocks, the
  // rest as it was: CrearEspecies then draws its band and recipe.
  Especie& AbrirEspecie(std::uint32_t j);
  void InformarEspecies();
  void CrearOrganismos();
  void InformarOrganismos();

  std::span<const std::int32_t> MaterialesDe(const Organismo& o) const {
    return {piReclamados.data() + o.iPrimerMaterial, o.iNumMateriales};
  }
  // The environments' grid, once built (at the end of CrearAmbientes).
  const IndiceAmbientes& Indice() const { return oIndice_; }

  // Why Inicializar or Construir failed: one line a reason, joined by "\n".
  const std::string& Motivo() const { return sMotivo_; }

  // The one list of the blocks Reservar takes, in its order, for the counts
  // of m (Mundo or const Mundo): Visitar(oArreglo, iElementos, sQue) for
  // each, sQue naming what is missing when it cannot be had. Reservar walks
  // it to allocate and the memory estimate to add up; the walk stops, with
  // false, at the first Visitar that returns false.
  template <typename M, typename F>
  static bool CadaBloque(M& m, F&& Visitar) {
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
           Visitar(m.bEnReceta_, iTipos, sRecetas) &&
           Visitar(m.piReclamados, m.iNumMateriales, sReparto) &&
           Visitar(m.piPorTipo_, m.iNumMateriales, sReparto) &&
           Visitar(m.piInicioTipo_, iTipos + 1, sReparto) && Visitar(m.piLibre_, iTipos, sReparto);
  }
  // The types a material can have: fewer than iNumTipos when draws cannot
  // reach them all.
  std::uint32_t TiposPosibles() const;

 private:
  bool PrepararReparto();
  std::uint32_t HilosDeArranque() const;
  std::size_t BloquesDeMateriales() const;
  std::uint32_t InicioDeBloque(std::size_t b, std::size_t iBloques) const;
  std::uint32_t* FilasDeConteo(std::size_t& iBloques, Arreglo<std::uint32_t>& oFilas);
  bool OrdenarPorTipo(std::size_t iBloques, std::uint32_t* piFilas);
  // What Tomar returns when a recipe cannot be had.
  static constexpr std::uint32_t kNoCabe = 0xFFFFFFFFU;
  // If recipe e can be had from the free materials piLibre leaves, moves
  // piLibre past them and returns how many they are; else kNoCabe.
  std::uint32_t Tomar(const Especie& e, std::uint32_t* piLibre) const;
  // ArmarOrganismo over the free counts piLibre and the claims from
  // iReclamados on, both moved past what it claims.
  int Armar(std::uint32_t j, std::uint32_t s, std::uint32_t* piLibre, std::uint32_t& iReclamados);
  // CrearOrganismos in blocks on threads; false (nothing done) when that
  // does not pay or its bookkeeping cannot be had.
  bool ArmarEnBloques();

  Salida& oSalida_;
  Reloj oReloj_;
  std::string sMotivo_;
  IndiceAmbientes oIndice_;

  // Organism assembly: the free materials of type t are always the tail
  // piPorTipo_[piLibre_[t] .. piInicioTipo_[t + 1]) of that type's ids in
  // index order, since they are claimed lowest index first and never freed.
  // These lists are all there is to know which materials are claimed: they
  // are built once, with every material free, before the first claim.
  Arreglo<std::uint32_t> piPorTipo_;
  Arreglo<std::uint32_t> piInicioTipo_;
  Arreglo<std::uint32_t> piLibre_;
  bool bRepartoListo_ = false;
  Arreglo<std::uint8_t> bEnReceta_;  // types already in the recipe being drawn
};

}  // namespace quimeral
