// Linear scales from data to the picture and the axes drawn along them:
// ticks at round values (1, 2 or 5 times a power of ten), their labels and
// the axis name.
#pragma once

#include <cstdint>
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
// range of width 0 is widened to 1 so every value has a place.
struct Escala {
  double fDesde, fHasta;
  double fPx0, fPx1;
  double operator()(double v) const {
    const double fAncho = fHasta > fDesde ? fHasta - fDesde : 1;
    return fPx0 + (v - fDesde) / fAncho * (fPx1 - fPx0);
  }
};

// The x axis at height fY: line, ticks, labels under them, the name centred
// below. Labels are Corto() values plus fDesplazamiento (the data is offset).
void EjeX(Svg& oSvg, const Escala& x, double fY, std::string_view sNombre,
          double fDesplazamiento = 0);
// The y axis at fX: labels left of the ticks, the name turned along it.
// With bPorcentaje, labels read as shares (0.5 is "50%").
void EjeY(Svg& oSvg, const Escala& y, double fX, std::string_view sNombre,
          double fDesplazamiento = 0, bool bPorcentaje = false);

// A step curve through (piX[i], pfY[i]): each value holds until the next x;
// the last one until fXFin.
void Escalones(Svg& oSvg, const Escala& x, const Escala& y, const std::vector<std::uint64_t>& piX,
               const std::vector<double>& pfY, double fXFin, std::string_view sEstilo);

}  // namespace quimeral::viz
