// --sensitivity-rows FILE: the indices of merged rows of a --sobol or
// --morris experiment. The rows are read and checked as --aggregate-rows
// reads them, every point of the design must be there with its values, and
// nothing is written until they all are.
#include <optional>
#include <string>
#include <vector>

#include "archivos/archivo.h"
#include "common/traduccion.h"
#include "lab/corridas/correr.h"
#include "lab/experimentos/ejecutar.h"
#include "lab/experimentos/filas_por_punto.h"
#include "lab/experimentos/sensibilidad.h"
#include "sim/memoria.h"

namespace quimeral::lab {

namespace {

// Empty when point f of the rows is point iSiguiente of d, with its values.
std::string OtroPunto(const Diseno& d, std::uint64_t iSiguiente, const FilaDeCorrida& f) {
  if (f.iPunto != iSiguiente) {
    return Tr("point {0} is missing (join every shard)", iSiguiente);
  }
  bool bIgual = f.iPunto < d.Puntos() && f.oValores.size() == d.Claves().size();
  for (std::size_t k = 0; bIgual && k < f.oValores.size(); ++k) {
    bIgual = f.oValores[k] == d.Valor(f.iPunto, k);
  }
  if (bIgual) return {};
  return Tr(
      "point {0} is not this design's (give the experiment's --vary, --sobol or --morris, "
      "--levels and --design-seed)",
      f.iPunto);
}

Resultado Escribir(const std::string& sRuta, const std::string& sTexto) {
  Archivo a;
  if (Resultado x = a.Abrir(sRuta); !x.Bien()) return x;
  a.Escribir(sTexto);
  return a.Cerrar();
}

}  // namespace

Resultado SensibilidadDeFilas(const PedidoDeExperimento& o) {
  const OpcionesDeExperimento& e = o.oExperimento;
  std::optional<Sensibilidad> oSensibilidad;
  if (Resultado x = HacerSensibilidad(e, oSensibilidad); !x.Bien()) return x;
  const Diseno& d = oSensibilidad->Puntos();
  std::uint64_t iSiguiente = 0;
  viz::Rotulo oRotulo{e.sFilasDeSensibilidad, 0, 1};
  const auto fCabecera = [&d](const std::vector<std::string>& sClaves) {
    return sClaves == d.Claves() ? std::string()
                                 : Tr("its keys are not those of this design's --vary");
  };
  const auto fPunto = [&](const FilaDeCorrida& f, std::uint64_t iFilas, const Agregado& a) {
    if (std::string s = OtroPunto(d, iSiguiente, f); !s.empty()) return s;
    if (f.iPunto == 0) oRotulo = {e.sFilasDeSensibilidad, f.oFiguras.iSemilla, iFilas};
    oSensibilidad->Anotar(f.iPunto, a);
    ++iSiguiente;
    return std::string();
  };
  const TomasDeFilas oTomas{fCabecera, fPunto};
  // A design's points have a fixed number of runs each: no target.
  // Every point's seeds are those of the first.
  if (Resultado x = LeerFilasPorPunto("--sensitivity-rows", e.sFilasDeSensibilidad, std::nullopt,
                                      SemillasPedidas{}, oTomas, Cupo(MemoriaDisponible()));
      !x.Bien()) {
    return x;
  }
  if (iSiguiente != d.Puntos()) {
    return Fallo(
        Estado::kRechazado, e.sFilasDeSensibilidad,
        Tr("has {0} of the design's {1} points (join every shard)", iSiguiente, d.Puntos()));
  }
  const Indices oIndices = oSensibilidad->Estimar();
  if (Resultado x =
          Escribir(e.sSensibilidad.empty() ? "-" : e.sSensibilidad, oSensibilidad->Csv(oIndices));
      !x.Bien()) {
    return x;
  }
  if (o.sGrafico.empty()) return {};
  return Escribir(o.sGrafico, oSensibilidad->Svg(oIndices, oRotulo));
}

}  // namespace quimeral::lab
