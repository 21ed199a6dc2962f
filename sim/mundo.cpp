#include "sim/mundo.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/enteros.h"
#include "random/azar.h"
#include "salida/tiempos.h"
#include "settings/validacion.h"
#include "sim/memoria.h"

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

Mundo::Mundo(Salida& oSalida, const Reloj& oReloj) : oSalida_(oSalida), oReloj_(oReloj) {
  tReloj = Segundos(oReloj_.Milisegundos());
}

int Mundo::Inicializar() {
  Presentar(oSalida_);
  if (!oSalida_.Vaciar()) return kSalidaFallida;
  const int iLectura = LeerConfiguracion();
  if (iLectura == kConfiguracionRechazada) return iLectura;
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
  if (eLectura == Lectura::kLeido) return kArchivoLeido;
  if (eLectura == Lectura::kDemasiadoGrande) {
    sMotivo_ = DescribirLectura(eLectura);
    return kConfiguracionRechazada;
  }
  std::fprintf(stderr, "quimeral: %s: %s\n", sArchivo.c_str(),
               DescribirLectura(eLectura, &oDiagnostico).c_str());
  oSalida_.Texto(
      "Error al tratar de abrir archivo de inicializaci\xF3"
      "n Quimeral.ini\n");
  return kArchivoIlegible;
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
  iNumAmbientes = SinSigno(oConfig.iTotalAmb);
  iNumTipos = SinSigno(oConfig.iTotalTip);
  iNumMateriales = SinSigno(oConfig.iTotalMat);
  iNumEspecies = SinSigno(oConfig.iTotalEsp);
  iTiposPorEspecie = SinSigno(oConfig.iTipMatEsp);
  iMaxPorTipo = SinSigno(oConfig.iMaxMatTip);
  iNumOrganismos = SinSigno(oConfig.iTotalOrg);
  iXmin = SinSigno(oConfig.iXmin);
  iYmin = SinSigno(oConfig.iYmin);
  iXmax = SinSigno(oConfig.iXmax);
  iYmax = SinSigno(oConfig.iYmax);
}

std::uint32_t Mundo::TiposPosibles() const {
  // Types are remainders of draws below kTopeAzar.
  return iNumTipos < kTopeAzar ? iNumTipos : kTopeAzar;
}

int Mundo::Reservar() {
  const std::uint64_t iNecesario = MemoriaDelMundo(*this);
  if (const auto iDisponible = MemoriaDisponible(); iDisponible && iNecesario > *iDisponible) {
    sMotivo_ = "el mundo necesita unos " + Megabytes(iNecesario) +
               " de memoria y la maquina tiene libres " + Megabytes(*iDisponible) +
               "; reduzca iTotalAmb, iTotalTip, iTotalMat, iTotalEsp, iTotalOrg o iTipMatEsp";
    return kSinMemoria;
  }
  const bool bHecho =
      CadaBloque(*this, [this](auto& oArreglo, std::uint64_t iElementos, const char* sQue) {
        if (iElementos <= SIZE_MAX && oArreglo.Reservar(static_cast<std::size_t>(iElementos))) {
          return true;
        }
        sMotivo_ = std::string("no hay memoria suficiente para ") + sQue;
        return false;
      });
  return bHecho ? kHecho : kSinMemoria;
}

void Mundo::Sembrar() {
  tReloj = oSemilla ? std::int64_t{*oSemilla} : EsperarOtroSegundo(oReloj_, tReloj);
  srand(static_cast<std::uint32_t>(tReloj));
}

void Mundo::CrearAmbientes() {
  for (std::uint32_t i = 0; i < iNumAmbientes; ++i) {
    pAmbientes[i].Inicializar(static_cast<std::int32_t>(i), iXmin, iYmin, iXmax, iYmax,
                              SinSigno(oConfig.iLongExprAmb), SinSigno(oConfig.iProbN),
                              SinSigno(oConfig.iProbX), SinSigno(oConfig.iProbY),
                              SinSigno(oConfig.iProbP));
  }
  oIndice_.Construir(pAmbientes.Todo());
}

void Mundo::CrearTipos() {
  for (std::uint32_t i = 0; i < iNumTipos; ++i) {
    pTipos[i].Inicializar(static_cast<std::int32_t>(i), SinSigno(oConfig.iLongExprTip),
                          SinSigno(oConfig.iTipProbN), SinSigno(oConfig.iTipProbX),
                          SinSigno(oConfig.iTipProbP));
  }
}

}  // namespace quimeral
