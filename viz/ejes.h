// Linear scales from data to the picture and the axes drawn along them:
// ticks at round values (1, 2 or 5 times a power of ten), their labels and
// the axis name.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viz/svg.h"

namespace quimeral::viz {

// The frame both plots share: where the first panel starts and how wide it
// is, and the fewest lines drawn past the last one that matters.
inline constexpr double kPanelIzquierda = 90;
inline constexpr double kPanelArriba = 80;
inline constexpr double kPanelAncho = 620;
inline constexpr std::uint64_t kLineasDeMargen = 5;
// Room below the last panel, and the legend's place right of the panels.
inline constexpr double kPanelAbajo = 70;
inline constexpr double kPanelHuecoLeyenda = 30;
inline constexpr double kPanelAnchoLeyenda = 250;

// Maps [fDesde, fHasta] of the data onto [fPx0, fPx1] of the picture; a
// range of width 0 is widened to 1 so every value has a place. A log scale
// (of positive values) maps their logarithms so: equal ratios, equal steps.
struct Escala {
  double fDesde, fHasta;
  double fPx0, fPx1;
  bool bLog = false;
  double operator()(double v) const {
    const double a = bLog ? std::log10(fDesde) : fDesde;
    const double b = bLog ? std::log10(fHasta) : fHasta;
    const double fAncho = b > a ? b - a : 1;
    return fPx0 + ((bLog ? std::log10(v) : v) - a) / fAncho * (fPx1 - fPx0);
  }
};

// Values that span this many times over or more, all positive, crowd at one
// end of a linear axis: they are drawn on a log one.
inline constexpr double kRazonParaLog = 100;
// The scale of a key's values fDesde..fHasta: log when asked for (bLog) or
// when the values ask for it, as long as they are all positive.
Escala EscalaDeClave(double fDesde, double fHasta, double fPx0, double fPx1, bool bLog);

// What an axis counts, which decides its labels: whole numbers (lines,
// organisms, positions on the plane: no tick between two of them), any real
// value, or shares of 1 read as percentages.
enum class Unidad { kEntero, kReal, kPorcentaje };

// A tick: its value on the axis and the label that names it.
struct Marca {
  double fValor;
  std::string sRotulo;
};

// Ticks over [fDesde, fHasta] at a round step (1, 2 or 5 times a power of
// ten, at least 1 for kEntero), as few as keep about six, and fewer when
// their labels would not fit the fPixeles along the axis (side by side on
// a horizontal one, a line of text apart on a vertical one). Labels are
// distinct: they carry the decimals the step needs, and drop the k/M/G
// suffix when it would need more than two.
std::vector<Marca> Marcas(double fDesde, double fHasta, Unidad eUnidad, double fPixeles,
                          bool bHorizontal);

// Ticks of a log axis over [fDesde, fHasta] (both positive): where fewer
// than three powers of ten lie inside, 1, 2 and 5 times them if their
// labels fit; else the powers, every one or every few so their labels fit,
// with unlabelled ticks at 2 to 9 times each when there is room; where no
// two such values lie inside, the ends themselves. Labels are the values
// (1000, not 3).
std::vector<Marca> MarcasLog(double fDesde, double fHasta, double fPixeles, bool bHorizontal);

// The first tick at or above f > 0 on a vertical axis from 0 of fPixeles,
// so that the axis ends on a labelled value (19 organisms: an axis to 20).
double TopeRedondo(double f, Unidad eUnidad, double fPixeles);

// A figure as a cell or a note prints it: three significant figures ("3.81",
// "50.9", "509"), a share as a percentage ("37%", "4.5%").
std::string TresCifras(double f);
std::string Porcentaje(double f);

// How wide a label of kLetra is drawn, near enough to lay text out by.
double AnchoDeTexto(std::string_view s, double fLetra = kLetra);

// The x axis at height fY: line, ticks, labels under them, the name centred
// below. The data is offset: tick values are those of the data plus
// fDesplazamiento, placed where the data minus it lies.
void EjeX(Svg& oSvg, const Escala& x, double fY, std::string_view sNombre,
          Unidad eUnidad = Unidad::kEntero, double fDesplazamiento = 0);
// The y axis at fX: labels left of the ticks, the name turned along it.
void EjeY(Svg& oSvg, const Escala& y, double fX, std::string_view sNombre,
          Unidad eUnidad = Unidad::kEntero, double fDesplazamiento = 0);
// How far left of the y axis its labels and name reach.
double AnchoEjeY(const Escala& y, Unidad eUnidad = Unidad::kEntero, double fDesplazamiento = 0);

// A step curve through (piX[i], pfY[i]): each value holds until the next x;
// the last one until fXFin.
void Escalones(Svg& oSvg, const Escala& x, const Escala& y, const std::vector<std::uint64_t>& piX,
               const std::vector<double>& pfY, double fXFin, std::string_view sEstilo);

}  // namespace quimeral::viz
