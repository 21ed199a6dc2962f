#include "sim/lotes.h"

#include <algorithm>

#include "sim/mundo.h"

namespace quimeral {

bool Lotes::Preparar(const Mundo& m, std::size_t n) {
  const std::size_t iClaves = std::max<std::size_t>(m.Indice().NumCeldas(), m.iNumTipos);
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
  std::fill_n(piFin_.data(), iClaves, 0U);
  for (std::size_t k = 0; k < n; ++k) ++piFin_[piClave_[k]];
  std::uint32_t iInicio = 0;
  for (std::size_t c = 0; c < iClaves; ++c) {
    const std::uint32_t iCuantos = piFin_[c];
    piFin_[c] = iInicio;
    iInicio += iCuantos;
  }
  // Each key's start moves to its end as its entries are placed.
  for (std::size_t k = 0; k < n; ++k)
    piOrden_[piFin_[piClave_[k]]++] = static_cast<std::uint32_t>(k);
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

void Lotes::SumarCelda(const Mundo& m, std::size_t iCelda, std::size_t iDesde, std::size_t iHasta) {
  const auto piCandidatos = m.Indice().CandidatosDe(iCelda);
  for (std::size_t b = iDesde; b < iHasta; b += kLote) {
    const std::size_t n = std::min(kLote, iHasta - b);
    const std::uint32_t* piCual = piOrden_.data() + b;
    std::uint32_t x[kLote], y[kLote];
    float fX[kLote], fY[kLote], fS[kLote];
    std::uint32_t iX1 = UINT32_MAX, iX2 = 0, iY1 = UINT32_MAX, iY2 = 0;
    for (std::size_t q = 0; q < n; ++q) {
      x[q] = piX[piCual[q]];
      y[q] = piY[piCual[q]];
      iX1 = std::min(iX1, x[q]);
      iX2 = std::max(iX2, x[q]);
      iY1 = std::min(iY1, y[q]);
      iY2 = std::max(iY2, y[q]);
      fX[q] = static_cast<float>(x[q]);
      fY[q] = static_cast<float>(y[q]);
      fS[q] = 0.0F;
    }
    // In environment order at every point, leaving out the environments
    // that do not hold it, as the sum point by point does.
    for (const std::uint32_t e : piCandidatos) {
      const Ambiente& a = m.pAmbientes[e];
      float fValor[kLote];
      if (a.iX1 > iX2 || a.iX2 < iX1 || a.iY1 > iY2 || a.iY2 < iY1) continue;  // holds none
      if (a.iX1 <= iX1 && iX2 <= a.iX2 && a.iY1 <= iY1 && iY2 <= a.iY2) {      // holds all
        a.oEval.CalcularLote(fX, fY, n, fValor, oLote_);
        for (std::size_t q = 0; q < n; ++q) fS[q] += fValor[q];
        continue;
      }
      float fDentroX[kLote], fDentroY[kLote];
      std::uint8_t iCarril[kLote];
      std::size_t iDentro = 0;
      for (std::size_t q = 0; q < n; ++q) {
        iCarril[iDentro] = static_cast<std::uint8_t>(q);
        fDentroX[iDentro] = fX[q];
        fDentroY[iDentro] = fY[q];
        iDentro += static_cast<std::size_t>(a.Contiene(x[q], y[q]));
      }
      if (iDentro == 0) continue;
      a.oEval.CalcularLote(fDentroX, fDentroY, iDentro, fValor, oLote_);
      for (std::size_t r = 0; r < iDentro; ++r) fS[iCarril[r]] += fValor[r];
    }
    for (std::size_t q = 0; q < n; ++q) fSuma[piCual[q]] = fS[q];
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
  static constexpr float kCeros[kLote] = {};
  for (std::size_t b = iDesde; b < iHasta; b += kLote) {
    const std::size_t n = std::min(kLote, iHasta - b);
    std::uint32_t iCual[kLote];
    float fX[kLote], fValor[kLote];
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
