#include "sim/indice_ambientes.h"

#include <algorithm>

#include "common/conteo.h"

namespace quimeral {

namespace {

constexpr std::size_t kMaxCeldas = 64;
// Coarser grids are taken until the entries stay within this many per
// environment, so that huge overlapping rectangles cannot blow the index up.
constexpr std::uint64_t kEntradasPorAmbiente = 64;

bool Vacio(const Ambiente& a) { return a.iX1 > a.iX2 || a.iY1 > a.iY2; }

}  // namespace

std::uint64_t IndiceAmbientes::BytesMaximos(std::uint32_t iAmbientes) {
  if (iAmbientes == 0) return 0;
  // The cells' starts and fill positions; then the entries: the grid is
  // coarsened until it holds kEntradasPorAmbiente an environment at most,
  // or down to one cell, where each environment has one.
  const std::uint64_t iCeldas = std::uint64_t{kMaxCeldas} * kMaxCeldas;
  return (2 * iCeldas + 1 + kEntradasPorAmbiente * iAmbientes) * sizeof(std::uint32_t);
}

std::uint64_t IndiceAmbientes::Entradas(std::span<const Ambiente> oAmbientes,
                                        std::size_t iCeldas) const {
  std::uint64_t n = 0;
  for (const Ambiente& a : oAmbientes) {
    if (Vacio(a)) continue;
    const std::uint64_t iAncho = (a.iX2 - a.iX1) * std::uint64_t{iCeldas} / iAnchoX_ + 2;
    const std::uint64_t iAlto = (a.iY2 - a.iY1) * std::uint64_t{iCeldas} / iAnchoY_ + 2;
    n += std::min<std::uint64_t>(iAncho, iCeldas) * std::min<std::uint64_t>(iAlto, iCeldas);
  }
  return n;
}

bool IndiceAmbientes::Construir(std::span<const Ambiente> oAmbientes) {
  bListo_ = false;
  iX0_ = iY0_ = UINT32_MAX;
  iX1_ = iY1_ = 0;
  for (const Ambiente& a : oAmbientes) {
    if (Vacio(a)) continue;
    iX0_ = std::min(iX0_, a.iX1);
    iX1_ = std::max(iX1_, a.iX2);
    iY0_ = std::min(iY0_, a.iY1);
    iY1_ = std::max(iY1_, a.iY2);
  }
  if (iX0_ > iX1_) {  // no rectangle holds any point
    iX0_ = iY0_ = 1;
    iX1_ = iY1_ = 0;
    bListo_ = true;
    return true;
  }
  iAnchoX_ = std::uint64_t{iX1_} - iX0_ + 1;
  iAnchoY_ = std::uint64_t{iY1_} - iY0_ + 1;

  iCeldas_ = kMaxCeldas;
  while (iCeldas_ > 1 &&
         Entradas(oAmbientes, iCeldas_) > kEntradasPorAmbiente * oAmbientes.size()) {
    iCeldas_ /= 2;
  }

  // Count the entries of every cell, then fill them in environment order.
  const std::size_t iTotal = iCeldas_ * iCeldas_;
  Arreglo<std::uint32_t> iLleno;
  if (!iInicio_.Reservar(iTotal + 1) || !iLleno.Reservar(iTotal)) return false;
  const auto Recorrer = [&](auto&& Visitar) {
    for (std::size_t e = 0; e < oAmbientes.size(); ++e) {
      const Ambiente& a = oAmbientes[e];
      if (Vacio(a)) continue;
      const std::size_t cx1 = Celda(a.iX1, iX0_, iAnchoX_);
      const std::size_t cx2 = Celda(a.iX2, iX0_, iAnchoX_);
      const std::size_t cy1 = Celda(a.iY1, iY0_, iAnchoY_);
      const std::size_t cy2 = Celda(a.iY2, iY0_, iAnchoY_);
      for (std::size_t cx = cx1; cx <= cx2; ++cx) {
        for (std::size_t cy = cy1; cy <= cy2; ++cy) {
          Visitar(cx * iCeldas_ + cy, static_cast<std::uint32_t>(e));
        }
      }
    }
  };
  if (!iAmbientes_.Reservar(ContarPorClave(iInicio_.Todo(), Recorrer))) return false;
  ColocarPorClave(iInicio_.Todo(), iLleno.data(), iAmbientes_.data(), Recorrer);
  bListo_ = true;
  return true;
}

}  // namespace quimeral
