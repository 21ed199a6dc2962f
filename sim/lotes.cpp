#include "sim/lotes.h"

#include <algorithm>
#include <bit>
#include <span>
#include <utility>

#include "common/conteo.h"

#include "sim/mundo.h"

namespace quimeral {

bool Lotes::Preparar(const Mundo& m, std::size_t n) {
  Rejilla& r = oRejilla_;
  r.bVacia = !m.Indice().Alcance(r.oAlcance);
  if (!r.bVacia) {
    // Reaches of up to 2^32 values: every product below stays under
    // kColumnas << 32.
    r.iPorX =
        (std::uint64_t{kColumnas} << 32) / (std::uint64_t{r.oAlcance.iX2} - r.oAlcance.iX1 + 1);
    r.iPorY = (std::uint64_t{kFilas} << 32) / (std::uint64_t{r.oAlcance.iY2} - r.oAlcance.iY1 + 1);
  }
  const std::size_t iClaves = std::max<std::size_t>(kClaveFuera + 1, m.iNumTipos);
  if (piInicio_.size() <= iClaves && !piInicio_.Reservar(iClaves + 1)) return false;
  if (piFin_.size() < iClaves && !piFin_.Reservar(iClaves)) return false;
  if (n <= iCapacidad_) return true;
  iCapacidad_ = 0;
  if (!piX.Reservar(n) || !piY.Reservar(n) || !piTipo.Reservar(n) || !fSuma.Reservar(n) ||
      !iSigno.Reservar(n) || !piClave_.Reservar(n) || !piOrden_.Reservar(n)) {
    return false;
  }
  iCapacidad_ = n;
  return true;
}

void Lotes::Ordenar(std::size_t n, std::size_t iClaves) {
  const auto Recorrer = [&](auto&& Visitar) {
    for (std::size_t k = 0; k < n; ++k) Visitar(piClave_[k], static_cast<std::uint32_t>(k));
  };
  const std::span<std::uint32_t> piInicio{piInicio_.data(), iClaves + 1};
  ContarPorClave(piInicio, Recorrer);
  ColocarPorClave(piInicio, piFin_.data(), piOrden_.data(), Recorrer);
}

void Lotes::SumarPorCeldas(const Mundo& m, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) piClave_[k] = oRejilla_.Clave(piX[k], piY[k]);
  Ordenar(n, kClaveFuera + 1);
  // The points in cell order while the sums are worked out, so that the
  // points of an environment are read one after another; the keys' table,
  // no longer needed, takes each list in turn.
  const auto EnOrden = [&](Arreglo<std::uint32_t>& piValores) {
    for (std::size_t q = 0; q < n; ++q) piClave_[q] = piValores[piOrden_[q]];
    std::swap(piValores, piClave_);
  };
  const auto Devolver = [&](Arreglo<std::uint32_t>& piValores) {
    for (std::size_t q = 0; q < n; ++q) piClave_[piOrden_[q]] = piValores[q];
    std::swap(piValores, piClave_);
  };
  EnOrden(piX);
  EnOrden(piY);
  std::fill_n(fSuma.data(), n, 0.0F);
  // Environment after environment, so that every point adds its values in
  // environment order, leaving out those that do not hold it, as the sum
  // point by point does.
  for (std::uint32_t e = 0; e < m.iNumAmbientes; ++e) SumarAmbiente(m.pAmbientes[e]);
  // Back in the caller's order; the sums go through the keys' table as bits.
  for (std::size_t q = 0; q < n; ++q)
    piClave_[piOrden_[q]] = std::bit_cast<std::uint32_t>(fSuma[q]);
  for (std::size_t k = 0; k < n; ++k) fSuma[k] = std::bit_cast<float>(piClave_[k]);
  Devolver(piY);
  Devolver(piX);
}

void Lotes::SumarAmbiente(const Ambiente& a) {
  if (a.iX1 > a.iX2 || a.iY1 > a.iY2) return;  // it holds no point
  const Rejilla& r = oRejilla_;
  const std::uint32_t iFila1 = r.Fila(a.iY1);
  const std::uint32_t iFila2 = r.Fila(a.iY2);
  const Rectangulo oRectangulo{a.iX1, a.iY1, a.iX2, a.iY2};
  // The points of the rows of one column of the rectangle follow each other
  // in key order. Those outside the rectangle go through the formula too,
  // but keep their sums: cheaper than picking out those inside.
  for (std::uint32_t cx = r.Columna(a.iX1); cx <= r.Columna(a.iX2); ++cx) {
    const std::uint32_t q = piInicio_[cx * kFilas + iFila1];
    const std::uint32_t iFin = piFin_[cx * kFilas + iFila2];
    if (q == iFin) continue;
    a.oEval.SumarDentro(oRectangulo, piX.data() + q, piY.data() + q, iFin - q, fSuma.data() + q);
  }
}

void Lotes::SignosPorTipo(const Mundo& m, std::size_t n) {
  if (m.iNumTipos > n) {  // too few points a type to sort them by type
    for (std::size_t k = 0; k < n; ++k) {
      Signos(m, piTipo[k], nullptr, k, k + 1);
    }
    return;
  }
  for (std::size_t k = 0; k < n; ++k) piClave_[k] = piTipo[k];
  Ordenar(n, m.iNumTipos);
  std::size_t iDesde = 0;
  for (std::uint32_t t = 0; t < m.iNumTipos; ++t) {
    Signos(m, t, piOrden_.data(), iDesde, piFin_[t]);
    iDesde = piFin_[t];
  }
}

void Lotes::SignosDelTipo(const Mundo& m, std::uint32_t t, std::size_t n) {
  Signos(m, t, nullptr, 0, n);
}

void Lotes::Signos(const Mundo& m, std::uint32_t t, const std::uint32_t* piOrden,
                   std::size_t iDesde, std::size_t iHasta) {
  const Evaluador& oEval = m.pTipos[t].oEval;
  static constexpr float kCeros[kTanda] = {};
  Tanda& o = oTanda_;
  for (std::size_t b = iDesde; b < iHasta; b += kTanda) {
    o.n = std::min(kTanda, iHasta - b);
    for (std::size_t q = 0; q < o.n; ++q) {
      o.iLugar[q] = piOrden != nullptr ? piOrden[b + q] : static_cast<std::uint32_t>(b + q);
      o.fX[q] = fSuma[o.iLugar[q]];
    }
    // As Tipo::Signo: the formula at x = the sum, y = 0.
    oEval.CalcularPuntos(o.fX, kCeros, o.n, o.fValor);
    for (std::size_t q = 0; q < o.n; ++q) iSigno[o.iLugar[q]] = o.fValor[q] > 0.0F ? 1 : -1;
  }
}

}  // namespace quimeral
