// --sensitivity-rows FILE: the indices of merged rows of a --sobol or
// --morris experiment. The rows are read and checked as --aggregate-rows
// reads them, every point of the design must be there with its values, and
// nothing is written until they all are.
#include <optional>
#include <string>
#include <vector>

#include "archivos/archivo.h"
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
    return "falta el punto " + std::to_string(iSiguiente) + " (une todos los fragmentos)";
  }
  bool bIgual = f.iPunto < d.Puntos() && f.oValores.size() == d.Claves().size();
  for (std::size_t k = 0; bIgual && k < f.oValores.size(); ++k) {
    bIgual = f.oValores[k] == d.Valor(f.iPunto, k);
  }
  if (bIgual) return {};
  return "el punto " + std::to_string(f.iPunto) +
         " no es el de este diseno (mismas --vary, --sobol o --morris, --levels y --design-seed "
         "que el experimento)";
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
    return sClaves == d.Claves()
               ? std::string()
               : std::string("sus claves no son las de los --vary de este diseno");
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
    return Fallo(Estado::kRechazado, e.sFilasDeSensibilidad,
                 "tiene " + std::to_string(iSiguiente) + " de los " + std::to_string(d.Puntos()) +
                     " puntos del diseno (une todos los fragmentos)");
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
