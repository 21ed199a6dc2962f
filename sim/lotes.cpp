#include "sim/lotes.h"

#include <algorithm>
#include <bit>
#include <span>
#include <utility>

#include "common/conteo.h"

#include "sim/mundo.h"

namespace quimeral {

bool Lotes::Preparar(const Mundo& m, std::size_t n) {
  const std::size_t iClaves = std::max<std::size_t>(m.Indice().NumCeldas(), m.iNumTipos);
  if (piInicio_.size() <= iClaves && !piInicio_.Reservar(iClaves + 1)) return false;
  if (piFin_.size() < iClaves && !piFin_.Reservar(iClaves)) return false;
  if (piDesdeAmbiente_.size() <= m.iNumAmbientes &&
      (!piDesdeAmbiente_.Reservar(std::size_t{m.iNumAmbientes} + 1) ||
       !piLugarAmbiente_.Reservar(m.iNumAmbientes))) {
    return false;
  }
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

bool Lotes::CeldasPorAmbiente(const Mundo& m) {
  const IndiceAmbientes& oIndice = m.Indice();
  const std::size_t iCeldas = oIndice.NumCeldas();
  const auto Recorrer = [&](auto&& Visitar) {
    for (std::size_t c = 0; c < iCeldas; ++c) {
      if (piFin_[c] == piInicio_[c]) continue;  // no point there
      for (const std::uint32_t e : oIndice.CandidatosDe(c)) {
        Visitar(e, static_cast<std::uint32_t>(c));
      }
    }
  };
  const std::span<std::uint32_t> piDesde{piDesdeAmbiente_.data(), std::size_t{m.iNumAmbientes} + 1};
  const std::uint32_t iEntradas = ContarPorClave(piDesde, Recorrer);
  if (piCeldas_.size() < iEntradas && !piCeldas_.Reservar(iEntradas)) return false;
  ColocarPorClave(piDesde, piLugarAmbiente_.data(), piCeldas_.data(), Recorrer);
  return true;
}

void Lotes::SumarPorCeldas(const Mundo& m, std::size_t n) {
  const IndiceAmbientes& oIndice = m.Indice();
  for (std::size_t k = 0; k < n; ++k) {
    piClave_[k] = static_cast<std::uint32_t>(oIndice.CeldaDe(piX[k], piY[k]));
  }
  Ordenar(n, oIndice.NumCeldas());
  if (!CeldasPorAmbiente(m)) {  // no room: point by point, then
    float fTrabajo[kCeldasTrabajo];
    std::uint8_t bFallo = 0;
    for (std::size_t k = 0; k < n; ++k) {
      fSuma[k] = m.ValorAmbientes(piX[k], piY[k], fTrabajo, bFallo);
    }
    return;
  }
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
  for (std::uint32_t e = 0; e < m.iNumAmbientes; ++e) SumarAmbiente(m.pAmbientes[e], e);
  // Back in the caller's order; the sums go through the keys' table as bits.
  for (std::size_t q = 0; q < n; ++q)
    piClave_[piOrden_[q]] = std::bit_cast<std::uint32_t>(fSuma[q]);
  for (std::size_t k = 0; k < n; ++k) fSuma[k] = std::bit_cast<float>(piClave_[k]);
  Devolver(piY);
  Devolver(piX);
}

void Lotes::SumarAmbiente(const Ambiente& a, std::uint32_t e) {
  const Rectangulo oRectangulo{a.iX1, a.iY1, a.iX2, a.iY2};
  const std::uint32_t iUltima = piDesdeAmbiente_[e + 1];
  for (std::uint32_t j = piDesdeAmbiente_[e]; j < iUltima;) {
    // Cells next to each other in the list whose points follow each other
    // in cell order are taken as one run. The points of a run that lie
    // outside the rectangle go through the formula too, but keep their sums:
    // cheaper than picking out those inside.
    const std::uint32_t q = piInicio_[piCeldas_[j]];
    std::uint32_t iFin = piFin_[piCeldas_[j]];
    for (++j; j < iUltima && piInicio_[piCeldas_[j]] == iFin; ++j) iFin = piFin_[piCeldas_[j]];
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
