#include "sim/lotes.h"

#include <algorithm>
#include <span>

#include "common/conteo.h"

#include "sim/mundo.h"

namespace quimeral {

bool Lotes::Preparar(const Mundo& m, std::size_t n) {
  const std::size_t iClaves = std::max<std::size_t>(m.Indice().NumCeldas(), m.iNumTipos);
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
  const IndiceAmbientes& oIndice = m.Indice();
  const std::size_t iCeldas = oIndice.NumCeldas();
  for (std::size_t k = 0; k < n; ++k) {
    piClave_[k] = static_cast<std::uint32_t>(oIndice.CeldaDe(piX[k], piY[k]));
  }
  Ordenar(n, iCeldas);
  std::size_t iDesde = 0;
  for (std::size_t c = 0; c < iCeldas; ++c) {
    SumarCelda(m, c, iDesde, piFin_[c]);
    iDesde = piFin_[c];
  }
}

// The points of a batch of one cell, their box and their running sums.
struct Lotes::Bloque {
  std::size_t n;
  std::uint32_t x[kLote];
  std::uint32_t y[kLote];
  float fX[kLote];
  float fY[kLote];
  float fS[kLote];
  std::uint32_t iX1 = UINT32_MAX;
  std::uint32_t iX2 = 0;
  std::uint32_t iY1 = UINT32_MAX;
  std::uint32_t iY2 = 0;
};

void Lotes::SumarCelda(const Mundo& m, std::size_t iCelda, std::size_t iDesde, std::size_t iHasta) {
  const auto piCandidatos = m.Indice().CandidatosDe(iCelda);
  for (std::size_t b = iDesde; b < iHasta; b += kLote) {
    Bloque oBloque;
    oBloque.n = std::min(kLote, iHasta - b);
    const std::uint32_t* piCual = piOrden_.data() + b;
    for (std::size_t q = 0; q < oBloque.n; ++q) {
      const std::uint32_t x = piX[piCual[q]];
      const std::uint32_t y = piY[piCual[q]];
      oBloque.x[q] = x;
      oBloque.y[q] = y;
      oBloque.iX1 = std::min(oBloque.iX1, x);
      oBloque.iX2 = std::max(oBloque.iX2, x);
      oBloque.iY1 = std::min(oBloque.iY1, y);
      oBloque.iY2 = std::max(oBloque.iY2, y);
      oBloque.fX[q] = static_cast<float>(x);
      oBloque.fY[q] = static_cast<float>(y);
      oBloque.fS[q] = 0.0F;
    }
    // In environment order at every point, leaving out the environments
    // that do not hold it, as the sum point by point does.
    for (const std::uint32_t e : piCandidatos) Sumar(m.pAmbientes[e], oBloque);
    for (std::size_t q = 0; q < oBloque.n; ++q) fSuma[piCual[q]] = oBloque.fS[q];
  }
}

void Lotes::Sumar(const Ambiente& a, Bloque& o) {
  const std::size_t n = o.n;
  float fValor[kLote];
  if (a.iX1 > o.iX2 || a.iX2 < o.iX1 || a.iY1 > o.iY2 || a.iY2 < o.iY1) return;  // holds none
  if (a.iX1 <= o.iX1 && o.iX2 <= a.iX2 && a.iY1 <= o.iY1 && o.iY2 <= a.iY2) {    // holds all
    a.oEval.CalcularLote(o.fX, o.fY, n, fValor, oLote_);
    for (std::size_t q = 0; q < n; ++q) o.fS[q] += fValor[q];
    return;
  }
  float fDentroX[kLote];
  float fDentroY[kLote];
  std::uint8_t iCarril[kLote];
  std::size_t iDentro = 0;
  for (std::size_t q = 0; q < n; ++q) {
    iCarril[iDentro] = static_cast<std::uint8_t>(q);
    fDentroX[iDentro] = o.fX[q];
    fDentroY[iDentro] = o.fY[q];
    iDentro += static_cast<std::size_t>(a.Contiene(o.x[q], o.y[q]));
  }
  if (iDentro == 0) return;
  a.oEval.CalcularLote(fDentroX, fDentroY, iDentro, fValor, oLote_);
  for (std::size_t r = 0; r < iDentro; ++r) o.fS[iCarril[r]] += fValor[r];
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
  static constexpr float kCeros[kLote] = {};
  for (std::size_t b = iDesde; b < iHasta; b += kLote) {
    const std::size_t n = std::min(kLote, iHasta - b);
    std::uint32_t iCual[kLote];
    float fX[kLote];
    float fValor[kLote];
    for (std::size_t q = 0; q < n; ++q) {
      iCual[q] = piOrden != nullptr ? piOrden[b + q] : static_cast<std::uint32_t>(b + q);
      fX[q] = fSuma[iCual[q]];
    }
    // As Tipo::Signo: the formula at x = the sum, y = 0.
    oEval.CalcularLote(fX, kCeros, n, fValor, oLote_);
    for (std::size_t q = 0; q < n; ++q) iSigno[iCual[q]] = fValor[q] > 0.0F ? 1 : -1;
  }
}

}  // namespace quimeral
