#include "sim/mundo.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "random/azar.h"
#include "settings/validacion.h"
#include "sim/memoria.h"
#include "sim/tiempos.h"

namespace quimeral {

namespace {

std::string Megabytes(std::uint64_t iBytes) {
  return std::to_string(iBytes / (std::uint64_t{1024} * 1024) + 1) + " MB";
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

Mundo::Mundo(Salida& oSalida, Reloj oReloj) : oSalida_(oSalida), oReloj_(oReloj) {
  tReloj = Segundos(oReloj_.Milisegundos());
}

int Mundo::Inicializar() {
  Presentar(oSalida_);
  if (!oSalida_.Vaciar()) return kSalidaFallida;
  const int iLectura = LeerConfiguracion();
  if (iLectura == kConfiguracionRechazada) return iLectura;
  bArchivoLeido_ = iLectura == 0;
  if (!oSalida_.Vaciar()) return kSalidaFallida;
  return Construir();
}

int Mundo::LeerConfiguracion() {
  Diagnostico oDiagnostico(sArchivo);
  const Lectura eLectura = LeerArchivoConfiguracion(sArchivo.c_str(), oConfig, &oDiagnostico);
  // Warnings and reasons go to standard error, which carries nothing else
  // of a run that goes on.
  for (const std::string& s : oDiagnostico.Lineas()) {
    std::fprintf(stderr, "quimeral: aviso: %s\n", s.c_str());
  }
  if (eLectura == Lectura::kLeido) return 0;
  if (eLectura == Lectura::kDemasiadoGrande) {
    sMotivo_ = DescribirLectura(eLectura);
    return kConfiguracionRechazada;
  }
  std::fprintf(stderr, "quimeral: %s: %s\n", sArchivo.c_str(),
               DescribirLectura(eLectura, &oDiagnostico).c_str());
  oSalida_.Texto(
      "Error al tratar de abrir archivo de inicializaci\xF3"
      "n Quimeral.ini\n");
  return -1;
}

int Mundo::Construir() {
  TiemposDeEtapas oTiempos;
  CopiarConfiguracion();
  const std::vector<std::string> sMotivos = ValidarConfiguracion(oConfig);
  if (!sMotivos.empty()) {
    sMotivo_.clear();
    for (const std::string& s : sMotivos) sMotivo_ += (sMotivo_.empty() ? "" : "\n") + s;
    return kConfiguracionRechazada;
  }
  if (const int r = Reservar(); r != kHecho) return r;
  oTiempos.Marcar("reserve");
  Sembrar();
  oTiempos.Marcar("seed");
  CrearAmbientes();
  oTiempos.Marcar("environments");
  CrearTipos();
  oTiempos.Marcar("types");
  CrearMateriales();
  oTiempos.Marcar("materials");
  CrearEspecies();
  // A quiet run skips formatting the reports nobody would see.
  if (!oSalida_.Descarta()) InformarEspecies();
  if (!oSalida_.Vaciar()) return kSalidaFallida;
  oTiempos.Marcar("species");
  CrearOrganismos();
  oTiempos.Marcar("organisms");
  if (!oSalida_.Descarta()) InformarOrganismos();
  if (!oSalida_.Vaciar()) return kSalidaFallida;
  oTiempos.Marcar("report");
  return kHecho;
}

void Mundo::CopiarConfiguracion() {
  const auto U = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  iNumAmbientes = U(oConfig.iTotalAmb);
  iNumTipos = U(oConfig.iTotalTip);
  iNumMateriales = U(oConfig.iTotalMat);
  iNumEspecies = U(oConfig.iTotalEsp);
  iTiposPorEspecie = U(oConfig.iTipMatEsp);
  iMaxPorTipo = U(oConfig.iMaxMatTip);
  iNumOrganismos = U(oConfig.iTotalOrg);
  iXmin = U(oConfig.iXmin);
  iYmin = U(oConfig.iYmin);
  iXmax = U(oConfig.iXmax);
  iYmax = U(oConfig.iYmax);
}

std::uint32_t Mundo::TiposPosibles() const {
  // Types are remainders of draws below 32768.
  return iNumTipos < 32768 ? iNumTipos : 32768;
}

int Mundo::Reservar() {
  const std::uint64_t iNecesario = MemoriaDelMundo(*this);
  if (const auto iDisponible = MemoriaDisponible(); iDisponible && iNecesario > *iDisponible) {
    sMotivo_ = "el mundo necesita unos " + Megabytes(iNecesario) +
               " de memoria y la maquina tiene libres " + Megabytes(*iDisponible) +
               "; reduzca iTotalAmb, iTotalTip, iTotalMat, iTotalEsp, iTotalOrg o iTipMatEsp";
    return kSinMemoria;
  }
  const std::size_t iEntradas = std::size_t{iNumEspecies} * iTiposPorEspecie;
  const std::size_t iTipos = TiposPosibles();
  const auto Falta = [this](const char* sQue) {
    sMotivo_ = std::string("no hay memoria suficiente para ") + sQue;
    return kSinMemoria;
  };
  // In the order of the world's arrays; the first that cannot be had stops.
  if (!pAmbientes.Reservar(iNumAmbientes)) return Falta("los ambientes (iTotalAmb)");
  if (!pTipos.Reservar(iNumTipos)) return Falta("los tipos (iTotalTip)");
  if (!pMateriales.Reservar(iNumMateriales)) return Falta("los materiales (iTotalMat)");
  if (!pEspecies.Reservar(iNumEspecies)) return Falta("las especies (iTotalEsp)");
  if (!pOrganismos.Reservar(iNumOrganismos)) return Falta("los organismos (iTotalOrg)");
  if (!piRecetaTipos.Reservar(iEntradas) || !piRecetaCantidades.Reservar(iEntradas) ||
      !bEnReceta_.Reservar(iTipos)) {
    return Falta("las recetas (iTotalEsp, iTipMatEsp)");
  }
  if (!piReclamados.Reservar(iNumMateriales) || !piPorTipo_.Reservar(iNumMateriales) ||
      !piInicioTipo_.Reservar(iTipos + 1) || !piLibre_.Reservar(iTipos)) {
    return Falta("los materiales de los organismos (iTotalMat)");
  }
  return kHecho;
}

void Mundo::Sembrar() {
  tReloj = oSemilla ? std::int64_t{*oSemilla} : EsperarOtroSegundo(oReloj_, tReloj);
  srand(static_cast<std::uint32_t>(tReloj));
}

void Mundo::CrearAmbientes() {
  const auto U = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  for (std::uint32_t i = 0; i < iNumAmbientes; ++i) {
    pAmbientes[i].Inicializar(static_cast<std::int32_t>(i), iXmin, iYmin, iXmax, iYmax,
                              U(oConfig.iLongExprAmb), U(oConfig.iProbN), U(oConfig.iProbX),
                              U(oConfig.iProbY), U(oConfig.iProbP));
  }
  oIndice_.Construir(pAmbientes.Todo());
}

void Mundo::CrearTipos() {
  const auto U = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  for (std::uint32_t i = 0; i < iNumTipos; ++i) {
    pTipos[i].Inicializar(static_cast<std::int32_t>(i), U(oConfig.iLongExprTip),
                          U(oConfig.iTipProbN), U(oConfig.iTipProbX), U(oConfig.iTipProbP));
  }
}

}  // namespace quimeral
