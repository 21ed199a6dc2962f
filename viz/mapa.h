// The map: the world's plane with its environments, its materials coloured
// by type and the materials of each living organism ringed by its fate. A
// world with more than kMaxPuntos materials is drawn as a grid of cells
// instead: dots that would hide each other say nothing, and the picture
// stays a few MB however many materials there are.
#pragma once

#include <cstdint>
#include <string>

#include "random/azar.h"
#include "sim/destinos.h"
#include "sim/mundo.h"
#include "viz/rotulo.h"

namespace quimeral::viz {

// Beyond this many materials the map shows cells instead of dots.
inline constexpr std::uint32_t kMaxPuntos = 5000;
// An organism whose last line comes before this one "dies soon".
inline constexpr std::uint64_t kPocosCiclos = 3;
// Every position is its minimum plus a draw below this: a wider plane holds
// nothing past it, so the map shows only that much of it.
inline constexpr double kAlcanceDeSorteo = kTopeAzar;
// A plane longer than this many times its width is drawn at two scales.
inline constexpr double kMaxAlargamiento = 4;

enum class Suerte : std::uint8_t { kLibre, kPronto, kLuego, kNunca };
Suerte SuerteDe(const Destino& d);

// Where the world's plane lies in the map. The plane's x offsets 0 to
// span - 1 from iXmin run left to right across fIzquierda to fIzquierda +
// fAncho, its y offsets bottom to top; a unit cell of the plane is fEscalaX
// by fEscalaY picture units. The frame and the axes lie fMargen outside.
struct Encuadre {
  explicit Encuadre(const Mundo& oMundo);

  double fIzquierda, fArriba, fAncho, fAlto;
  double fEscalaX, fEscalaY;
  double fLargoX, fLargoY;  // the spans drawn (at least 1, at most kAlcanceDeSorteo)
  bool bRecortado;          // the plane is wider or taller than the draws reach
  bool bDeformado;          // x and y drawn at different scales
  double fRadio;            // of a material's dot; its fate's ring is 2 wider
  // Between the positions and the plane's frame: a dot on the edge, with
  // both its rings, lies inside the frame (0 for cells, which end on it).
  double fMargen;
  std::uint32_t iXmin, iYmin;

  // The picture's left edge of column x, top edge of row y (offsets from
  // the minimum wrap at 32 bits, as the plane does).
  double Izquierda(std::uint32_t x) const {
    return fIzquierda + static_cast<std::uint32_t>(x - iXmin) * fEscalaX;
  }
  double Tope(std::uint32_t y) const {
    return fArriba + fAlto - (static_cast<std::uint32_t>(y - iYmin) + 1.0) * fEscalaY;
  }
  double CentroX(std::uint32_t x) const { return Izquierda(x) + fEscalaX / 2; }
  double CentroY(std::uint32_t y) const { return Tope(y) + fEscalaY / 2; }
};

// The grid of square cells, fLado picture units a side from the plane's
// top left corner, that a map of many materials is drawn as.
struct Rejilla {
  Rejilla(const Mundo& oMundo, const Encuadre& e);
  double fLado;
  std::size_t nx, ny;
  // The cell, counted along rows from the top, of a material at (x, y).
  std::size_t Celda(const Encuadre& e, std::uint32_t x, std::uint32_t y) const;
};

// The colour of a cell that holds iRetenidos materials of living organisms,
// iPronto of them of organisms that die soon: that share on the viridis
// scale, or grey when it holds none.
std::string ColorDeCelda(std::uint32_t iPronto, std::uint32_t iRetenidos);

// The map as SVG text, counted on up to iHilos threads (the same text
// whatever their number).
std::string Mapa(const Mundo& oMundo, const Destinos& oDestinos, const Rotulo& oRotulo,
                 std::uint32_t iHilos);

}  // namespace quimeral::viz
