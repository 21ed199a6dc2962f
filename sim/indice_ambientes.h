// A uniform grid over the environments' rectangles: for a point it gives the
// environments whose rectangles may hold it, in index order, so a sum over
// environments need not look at the others.
#pragma once

#include <cstdint>
#include <span>
#include "common/arreglo.h"
#include "expr/programa_lote.h"
#include "sim/ambiente.h"

namespace quimeral {

class IndiceAmbientes {
 public:
  // False, and the index unused, when its tables cannot be had.
  bool Construir(std::span<const Ambiente> oAmbientes);
  // The most Construir takes for iAmbientes environments, whatever their
  // rectangles.
  static std::uint64_t BytesMaximos(std::uint32_t iAmbientes);
  bool Listo() const { return bListo_; }
  // The smallest rectangle that holds every environment's rectangle, in
  // oAlcance; false when no environment holds any point.
  bool Alcance(Rectangulo& oAlcance) const {
    oAlcance = {iX0_, iY0_, iX1_, iY1_};
    return iX0_ <= iX1_;
  }

  // A superset, in increasing index order, of the environments holding (x, y).
  std::span<const std::uint32_t> Candidatos(std::uint32_t x, std::uint32_t y) const {
    return CandidatosDe(CeldaDe(x, y));
  }

  // The grid's cells, numbered 0 to NumCeldas() - 1; the last one holds the
  // points outside every rectangle's reach and has no candidates. Points of
  // one cell share their candidates.
  std::size_t NumCeldas() const { return iCeldas_ * iCeldas_ + 1; }
  std::size_t CeldaDe(std::uint32_t x, std::uint32_t y) const {
    if (x < iX0_ || x > iX1_ || y < iY0_ || y > iY1_) return iCeldas_ * iCeldas_;
    return Celda(x, iX0_, iAnchoX_) * iCeldas_ + Celda(y, iY0_, iAnchoY_);
  }
  // Cells side by side: a point within reach of the rectangles lies in cell
  // column * CeldasPorLado() + row, so the cells a rectangle reaches are, in
  // each of its columns, a run of consecutive numbers, from the row of its
  // low corner to that of its high one.
  std::size_t CeldasPorLado() const { return iCeldas_; }
  std::span<const std::uint32_t> CandidatosDe(std::size_t c) const {
    if (c >= iCeldas_ * iCeldas_) return {};
    return {iAmbientes_.data() + iInicio_[c], iAmbientes_.data() + iInicio_[c + 1]};
  }

 private:
  std::size_t Celda(std::uint32_t v, std::uint32_t iOrigen, std::uint64_t iAncho) const {
    return static_cast<std::size_t>((std::uint64_t{v - iOrigen} * iCeldas_) / iAncho);
  }
  // Entries a grid of iCeldas cells a side would hold.
  std::uint64_t Entradas(std::span<const Ambiente> oAmbientes, std::size_t iCeldas) const;

  bool bListo_ = false;
  std::uint32_t iX0_ = 0, iX1_ = 0, iY0_ = 0, iY1_ = 0;
  std::uint64_t iAnchoX_ = 1, iAnchoY_ = 1;
  std::size_t iCeldas_ = 1;
  Arreglo<std::uint32_t> iInicio_;
  Arreglo<std::uint32_t> iAmbientes_;
};

}  // namespace quimeral
