#include "viz/ejes.h"

#include <cmath>
#include <string>

#include <algorithm>

namespace quimeral::viz {

namespace {

constexpr double kLargoMarca = 5;
constexpr const char* kEstiloEje = "stroke=\"#000000\" stroke-width=\"1\"";

// Round values inside [fDesde, fHasta], about iCuantas of them.
std::vector<double> Marcas(double fDesde, double fHasta, int iCuantas = 6) {
  std::vector<double> r;
  if (!(fHasta > fDesde) || iCuantas < 1) {
    r.push_back(fDesde);
    return r;
  }
  const double fBruto = (fHasta - fDesde) / iCuantas;
  const double fPotencia = std::pow(10, std::floor(std::log10(fBruto)));
  double fPaso = fPotencia;
  for (const double f : {1.0, 2.0, 5.0, 10.0}) {
    fPaso = f * fPotencia;
    if (fPaso >= fBruto) break;
  }
  // Counted in whole steps, so no rounding piles up along the axis.
  const auto iPrimera = static_cast<std::int64_t>(std::ceil(fDesde / fPaso - 1e-9));
  const auto iUltima = static_cast<std::int64_t>(std::floor(fHasta / fPaso + 1e-9));
  for (std::int64_t i = iPrimera; i <= iUltima; ++i) r.push_back(static_cast<double>(i) * fPaso);
  return r;
}

}  // namespace

void EjeX(Svg& oSvg, const Escala& x, double fY, std::string_view sNombre, double fDesplazamiento) {
  oSvg.Linea(x.fPx0, fY, x.fPx1, fY, kEstiloEje);
  for (const double v : Marcas(x.fDesde, x.fHasta)) {
    const double px = x(v);
    oSvg.Linea(px, fY, px, fY + kLargoMarca, kEstiloEje);
    oSvg.Texto(px, fY + kLargoMarca + kLetra + 1, Corto(v + fDesplazamiento), kLetra,
               Ancla::kMedio);
  }
  oSvg.Texto((x.fPx0 + x.fPx1) / 2, fY + kLargoMarca + 2 * kLetra + 8, sNombre, kLetra,
             Ancla::kMedio);
}

void EjeY(Svg& oSvg, const Escala& y, double fX, std::string_view sNombre, double fDesplazamiento,
          bool bPorcentaje) {
  oSvg.Linea(fX, y.fPx0, fX, y.fPx1, kEstiloEje);
  double fAnchoRotulo = 0;
  for (const double v : Marcas(y.fDesde, y.fHasta)) {
    const double py = y(v);
    oSvg.Linea(fX - kLargoMarca, py, fX, py, kEstiloEje);
    const std::string s = bPorcentaje ? std::to_string(static_cast<int>(std::lround(v * 100))) + "%"
                                      : Corto(v + fDesplazamiento);
    fAnchoRotulo = std::max(fAnchoRotulo, static_cast<double>(s.size()));
    oSvg.Texto(fX - kLargoMarca - 3, py + kLetra * 0.35, s, kLetra, Ancla::kFin);
  }
  // Letters of a sans-serif face are about 0.6 of their size wide.
  oSvg.TextoVertical(fX - kLargoMarca - 10 - fAnchoRotulo * kLetra * 0.6, (y.fPx0 + y.fPx1) / 2,
                     sNombre);
}

void Escalones(Svg& oSvg, const Escala& x, const Escala& y, const std::vector<std::uint64_t>& piX,
               const std::vector<double>& pfY, double fXFin, std::string_view sEstilo) {
  if (piX.empty()) return;
  oSvg.Crudo("<path fill=\"none\" ");
  oSvg.Crudo(sEstilo);
  oSvg.Crudo(" d=\"M");
  oSvg.Numero(x(static_cast<double>(piX[0])));
  oSvg.Crudo(" ");
  oSvg.Numero(y(pfY[0]));
  for (std::size_t i = 1; i <= piX.size(); ++i) {
    oSvg.Crudo("H");
    oSvg.Numero(x(i < piX.size() ? static_cast<double>(piX[i]) : fXFin));
    if (i == piX.size()) break;
    oSvg.Crudo("V");
    oSvg.Numero(y(pfY[i]));
  }
  oSvg.Crudo("\"/>\n");
}

}  // namespace quimeral::viz
