/*
 * Takes a world from its settings to a finished population with its reports. Inicializar prints
 * the banner, reads and adjusts the settings, then hands over to Construir, which runs the stages
 * in turn and returns at the first failure. The stages share m_, where each finds what earlier
 * ones left, and one random sequence started by Sembrar, so moving a stage or adding a draw
 * changes what is drawn after it.
 */
#include "sim/arranque.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/enteros.h"
#include "common/traduccion.h"
#include "random/azar.h"
#include "salida/tiempos.h"
#include "settings/validacion.h"
#include "sim/memoria.h"

namespace quimeral {

namespace {

// Each block's own sentence, so that a translation may word it whole.
std::string FaltaDeMemoriaPara(Reserva eQue) {
  switch (eQue) {
    case Reserva::kAmbientes: return Tr("not enough memory for the environments (iTotalAmb)");
    case Reserva::kTipos: return Tr("not enough memory for the types (iTotalTip)");
    case Reserva::kMateriales: return Tr("not enough memory for the materials (iTotalMat)");
    case Reserva::kEspecies: return Tr("not enough memory for the species (iTotalEsp)");
    case Reserva::kOrganismos: return Tr("not enough memory for the organisms (iTotalOrg)");
    case Reserva::kRecetas: return Tr("not enough memory for the recipes (iTotalEsp, iTipMatEsp)");
    case Reserva::kReparto: return Tr("not enough memory for the organisms' materials (iTotalMat)");
  }
  // Reached only by a value outside the enumerators; without a default, a compiler can warn when a
  // new Reserva has no sentence.
  return {};
}

}  // namespace

void Presentar(Salida& oSalida) {
  oSalida.Texto("QUIMERAL\n\n");
  oSalida.Texto("Quimeral 1 - Simulacion de organismos artificiales\n\n");
  oSalida.Texto("Autor: los desarrolladores de quimeral\n");
  oSalida.Texto("Fecha: 2026-12-22\n");
  oSalida.Texto("E-mail: quimeral@example.org\n");
  oSalida.Texto("https://quimeral.example.org/\n");
}

Arranque::Arranque(Mundo& m, Salida& oSalida, std::uint32_t iHilos)
    : m_(m), oSalida_(oSalida), iHilos_(iHilos != 0 ? iHilos : 1) {}

Resultado Arranque::Inicializar(const std::string& sArchivo, const Semilla& oSemilla,
                                const std::function<void(Configuracion&)>& fAjustar) {
  Presentar(oSalida_);
  // An output that already fails ends the run here, before the settings are read.
  if (Resultado r = oSalida_.Vaciar(); !r.Bien()) return r;
  // A file that could not be read leaves the settings at zero and setup
  // goes on (Leido() tells): only one too large stops here.
  if (LeerConfiguracion(sArchivo) == RetornoDeLectura::kDemasiadoGrande) {
    return Resultado::Fallo(Estado::kRechazado, sMotivo_);
  }
  // Runs before the checks in Construir, so adjusted values must meet the same rules as read ones.
  // After an unreadable file it starts from settings at zero.
  if (fAjustar) fAjustar(m_.oConfig);
  if (Resultado r = oSalida_.Vaciar(); !r.Bien()) return r;
  return Construir(oSemilla);
}

RetornoDeLectura Arranque::LeerConfiguracion(const std::string& sArchivo) {
  std::string sPorQue;
  const Lectura eLectura = LeerArchivoConAvisos(sArchivo, m_.oConfig, sPorQue);
  bLeido_ = eLectura == Lectura::kLeido;
  if (bLeido_) return RetornoDeLectura::kLeido;
  if (eLectura == Lectura::kDemasiadoGrande) {
    sMotivo_ = sPorQue;
    return RetornoDeLectura::kDemasiadoGrande;
  }
  std::fprintf(stderr, "quimeral: %s: %s\n", sArchivo.c_str(), sPorQue.c_str());
  // This text names Quimeral.ini whatever sArchivo is; the path really tried goes to standard
  // error above.
  oSalida_.Texto(
      "Error al tratar de abrir archivo de inicializaci\xF3"
      "n Quimeral.ini\n");
  return RetornoDeLectura::kIlegible;
}

Resultado Arranque::Construir(const Semilla& oSemilla) {
  TiemposDeEtapas oTiempos;
  // Reservar and the later stages size their work from these copies, while the check reads oConfig
  // itself: a refused world keeps its copied counts, but nothing is allocated for it.
  CopiarCuentas(m_);
  if (std::vector<std::string> sMotivos = ValidarConfiguracion(m_.oConfig); !sMotivos.empty()) {
    return {Estado::kRechazado, std::move(sMotivos)};
  }
  if (Resultado r = Reservar(); !r.Bien()) return r;
  oTiempos.Marcar("reserve");
  Sembrar(oSemilla.Elegir());
  oTiempos.Marcar("seed");
  CrearAmbientes();
  oTiempos.Marcar("environments");
  CrearTipos();
  oTiempos.Marcar("types");
  CrearMateriales();
  oTiempos.Marcar("materials");
  CrearEspecies();
  // A quiet run skips formatting the reports nobody would see.
  if (!oSalida_.Descarta()) InformarEspecies(m_, oSalida_);
  // Flushed before the organisms are assembled, so that a failed write stops the run without that
  // work.
  if (Resultado r = oSalida_.Vaciar(); !r.Bien()) return r;
  oTiempos.Marcar("species");
  CrearOrganismos();
  oTiempos.Marcar("organisms");
  if (!oSalida_.Descarta()) InformarOrganismos(m_, oSalida_);
  if (Resultado r = oSalida_.Vaciar(); !r.Bien()) return r;
  oTiempos.Marcar("report");
  return {};
}

Resultado Arranque::Reservar() {
  if (bRevisarMemoria_) {
    // Judges the whole world before the first block is taken. When this is skipped, each
    // allocation below is still checked on its own.
    if (std::optional<std::string> s = FaltaDeMemoria(MemoriaDelMundo(m_))) {
      return Resultado::Fallo(Estado::kSinMemoria, std::move(*s));
    }
  }
  Resultado r;
  CadaBloque(m_, r_, [&r](auto& oArreglo, std::uint64_t iElementos, Reserva eQue) {
    // The count is 64-bit and is compared before the cast: where size_t has 32 bits, 4194304
    // species of 1024 types give 4294967296 entries, which the cast would turn into 0.
    if (iElementos <= SIZE_MAX && oArreglo.Reservar(static_cast<std::size_t>(iElementos))) {
      return true;
    }
    r = Resultado::Fallo(Estado::kSinMemoria, FaltaDeMemoriaPara(eQue));
    return false;
  });
  return r;
}

void Arranque::Sembrar(std::int64_t tSemilla) {
  m_.tReloj = tSemilla;
  // srand takes 32 bits, so seeds that differ by a multiple of 4294967296 start the same sequence:
  // 5 and 4294967301, for example.
  srand(static_cast<std::uint32_t>(tSemilla));
}

// Each environment draws its rectangle and then its formula, starting where the one before
// stopped, so the loop must run in index order.
void Arranque::CrearAmbientes() {
  const Configuracion& c = m_.oConfig;
  // The checks refused lengths past kMaxLongitudFormula and shares that do
  // not add up to 100, and the formula text has its room in the record: every
  // environment is kHecho, nothing to look at.
  for (std::uint32_t i = 0; i < m_.iNumAmbientes; ++i) {
    static_cast<void>(m_.pAmbientes[i].Inicializar(static_cast<std::int32_t>(i), m_.iXmin, m_.iYmin,
                                                   m_.iXmax, m_.iYmax, SinSigno(c.iLongExprAmb),
                                                   SinSigno(c.iProbN), SinSigno(c.iProbX),
                                                   SinSigno(c.iProbY), SinSigno(c.iProbP)));
  }
  // Must follow the loop, once every environment has its rectangle and formula.
  m_.IndexarAmbientes();
}

// With iTotalTip = 0 the length and shares go unchecked, but the loop then makes no pass and they
// are never used.
void Arranque::CrearTipos() {
  const Configuracion& c = m_.oConfig;
  // As for the environments: the checks leave nothing but kHecho.
  for (std::uint32_t i = 0; i < m_.iNumTipos; ++i) {
    static_cast<void>(m_.pTipos[i].Inicializar(static_cast<std::int32_t>(i),
                                               SinSigno(c.iLongExprTip), SinSigno(c.iTipProbN),
                                               SinSigno(c.iTipProbX), SinSigno(c.iTipProbP)));
  }
}

}  // namespace quimeral
