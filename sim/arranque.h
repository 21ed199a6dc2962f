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
#include "sim/bloques.h"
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
  // Every stage after the settings file: copy and check the settings,
  // allocate, seed, create the entities and print both reports.
  Resultado Construir(const Semilla& oSemilla);

  bool Leido() const { return bLeido_; }
  // Why the file was too large to read.
  const std::string& Motivo() const { return sMotivo_; }

  // The memory was checked once for many worlds together (a sweep's):
  // Construir does not ask the system again for this one.
  void MemoriaYaRevisada() { bRevisarMemoria_ = false; }

 private:
  // The stages, one at a time, for the tests (tests/etapas_de_arranque.h).
  friend struct EtapasDeArranque;

  // kLeido when the file was read; kIlegible (after printing the
  // open-failure message) when it could not be opened or read;
  // kDemasiadoGrande when it is too large to be a settings file
  // (Motivo() says so). Warnings about the file, and the system's reason
  // when it was not read, go to standard error.
  RetornoDeLectura LeerConfiguracion(const std::string& sArchivo);
  // Stages of Construir after the settings are copied, in their order.
  // Every block of CadaBloque, in its order; the first that cannot be had
  // stops with kSinMemoria (the blocks before it stay). Refuses at once,
  // with kSinMemoria too, a world that MemoriaDelMundo finds too large.
  Resultado Reservar();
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
  Retorno ArmarOrganismo(std::uint32_t j, std::uint32_t s);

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
  Retorno Armar(std::uint32_t j, std::uint32_t s, std::uint32_t* piLibre,
                std::uint32_t& iReclamados);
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
