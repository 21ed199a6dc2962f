// Setup: a world built from its settings, a seed and a number of threads,
// stage by stage in a fixed order, which also fixes the order of every
// random draw. The world holds only what it is; what building it takes for
// a while (the lists by type that organisms are assembled from, the types
// already in a recipe) and why it failed live here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/arreglo.h"
#include "common/resultados.h"
#include "random/reloj.h"
#include "salida/salida.h"
#include "settings/configuracion.h"
#include "sim/mundo.h"

namespace quimeral {

// The start banner.
void Presentar(Salida& oSalida);

// The reports of a world once built, each species with its recipe and each
// organism with its materials.
void InformarEspecies(const Mundo& m, Salida& oSalida);
void InformarOrganismos(const Mundo& m, Salida& oSalida);

class Arranque {
 public:
  // Builds into m, writes the reports to oSalida, and runs the stages that
  // pay for it on up to iHilos threads (0 counts as 1); the world comes out
  // the same whatever their number.
  Arranque(Mundo& m, Salida& oSalida, std::uint32_t iHilos);

  // Banner, the settings file sArchivo, then fAjustar on the settings read
  // (when given), then Construir: kRechazado with every broken rule (or the
  // file too large), kSinMemoria with what is missing, or kSalidaFallida.
  // A file that could not be read leaves the settings at zero and goes on:
  // Leido() tells.
  Resultado Inicializar(const std::string& sArchivo, const Semilla& oSemilla,
                        const std::function<void(Configuracion&)>& fAjustar = {});
  // kArchivoLeido when the file was read; kArchivoIlegible (after printing
  // the open-failure message) when it could not be opened or read;
  // kConfiguracionRechazada when it is too large to be a settings file
  // (Motivo() says so). Warnings about the file, and the system's reason
  // when it was not read, go to standard error.
  [[nodiscard]] int LeerConfiguracion(const std::string& sArchivo);
  // Every stage after the settings file: copy and check the settings,
  // allocate, seed, create the entities and print both reports.
  Resultado Construir(const Semilla& oSemilla);

  bool Leido() const { return bLeido_; }
  // Why the file was too large to read.
  const std::string& Motivo() const { return sMotivo_; }

  // Stages of Construir, in their order.
  void CopiarConfiguracion();
  // Every block of CadaBloque, in its order; the first that cannot be had
  // stops with kSinMemoria (the blocks before it stay). Refuses at once,
  // with kSinMemoria too, a world that MemoriaDelMundo finds too large.
  Resultado Reservar();
  // The memory was checked once for many worlds together (a sweep's):
  // Reservar does not ask the system again for this one.
  void MemoriaYaRevisada() { bRevisarMemoria_ = false; }
  void Sembrar(std::int64_t tSemilla);
  void CrearAmbientes();
  void CrearTipos();
  void CrearMateriales();
  void CrearEspecies();
  // Species j with its id and its recipe's place in the recipe blocks, the
  // rest as it was: CrearEspecies then draws its band and recipe.
  Especie& AbrirEspecie(std::uint32_t j);
  void CrearOrganismos();

  // Organism j of species s, from the lowest free materials of each type
  // of its recipe: kHecho; kRechazado (j dead, nothing claimed) when too few
  // are free; kSinMemoria when the lists of free materials cannot be had.
  [[nodiscard]] int ArmarOrganismo(std::uint32_t j, std::uint32_t s);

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

  // The one list of the blocks Reservar takes, in its order, for the counts
  // of m and the scratch r (each const or not): Visitar(oArreglo,
  // iElementos, sQue) for each, sQue naming what is missing when it cannot
  // be had. Reservar walks it to allocate and the memory estimate to add
  // up; the walk stops, with false, at the first Visitar that returns false.
  template <typename M, typename R, typename F>
  static bool CadaBloque(M& m, R& r, F&& Visitar) {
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

 private:
  bool PrepararReparto();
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

  Mundo& m_;
  Salida& oSalida_;
  std::uint32_t iHilos_;
  std::string sMotivo_;
  bool bLeido_ = true;
  bool bRevisarMemoria_ = true;
  RepartoDeMateriales r_;
};

}  // namespace quimeral
