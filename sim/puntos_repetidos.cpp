/*
 * Numbers the distinct points where the given organisms' materials lie, then works out one
 * environment sum per point and, when the table is small enough, one sign per type and point.
 * Construir keeps that order because the sums need the numbering and the signs need the sums. The
 * numbering runs on the calling thread; each of the other two steps has an atomic counter from
 * which its threads take their next piece of work.
 */
#include "sim/puntos_repetidos.h"

#include <algorithm>
#include <atomic>

#include "hilos/hilos.h"
#include "sim/lotes.h"
#include "sim/mundo.h"

namespace quimeral {

namespace {

// Cells of the box, per material, that the table of points may take: past
// that the points hardly repeat, and the table would cost more than it saves.
constexpr std::uint64_t kCasillasPorMaterial = 2;
// Distinct points a thread works out at a time.
constexpr std::size_t kPuntosPorTarea = 4096;

template <typename F>
void CadaMaterial(const Mundo& m, std::span<const Destino> oDestinos, F&& Visitar) {
  for (const Destino& d : oDestinos) {
    const std::uint32_t j = d.iOrganismo;
    for (const std::int32_t iMaterial : m.MaterialesDe(m.pOrganismos[j])) {
      Visitar(m.pMateriales[static_cast<std::uint32_t>(iMaterial)]);
    }
  }
}

}  // namespace

void PuntosRepetidos::Construir(const Mundo& m, std::span<const Destino> oDestinos,
                                std::size_t iMateriales, std::size_t iHilos) {
  // Cleared first, so that giving up before the sums are ready leaves both answers false, even
  // after an earlier successful call.
  bSumas_ = bSignos_ = false;
  // The world's bounds, which hold every drawn material, tell at once
  // whether a look at the materials' own box can pay.
  const std::uint64_t iPlano = std::uint64_t{m.iXmax - m.iXmin} * std::uint64_t{m.iYmax - m.iYmin};
  if (iMateriales == 0 || iPlano > kCasillasPorMaterial * iMateriales) return;
  if (!Enumerar(m, oDestinos, iMateriales)) return;
  Sumar(m, iHilos);
  bSumas_ = true;
  // Signs are tabled only when they number no more than the materials: 100 points and 8 types make
  // 800 signs, accepted for 1000 materials but not for 700. Without them the sums still serve.
  if (std::uint64_t{iPuntos_} * m.iNumTipos <= iMateriales &&
      iSignos_.Reservar(iPuntos_ * m.iNumTipos)) {
    Firmar(m, iHilos);
    bSignos_ = true;
  }
}

bool PuntosRepetidos::Enumerar(const Mundo& m, std::span<const Destino> oDestinos,
                               std::size_t iMateriales) {
  std::uint32_t iX1 = 0;
  std::uint32_t iY1 = 0;
  iX0_ = iY0_ = UINT32_MAX;
  CadaMaterial(m, oDestinos, [&](const Material& o) {
    iX0_ = std::min(iX0_, o.iX);
    iX1 = std::max(iX1, o.iX);
    iY0_ = std::min(iY0_, o.iY);
    iY1 = std::max(iY1, o.iY);
  });
  // Widened before the 1 is added: a box spanning all 32-bit values has 2^32 rows.
  iAlto_ = std::uint64_t{iY1} - iY0_ + 1;
  const std::uint64_t iCasillas = (std::uint64_t{iX1} - iX0_ + 1) * iAlto_;
  if (iCasillas > kCasillasPorMaterial * iMateriales) return false;
  const std::size_t iMaxPuntos = std::min<std::size_t>(iCasillas, iMateriales);
  if (!piPunto_.Reservar(iCasillas) || !piX_.Reservar(iMaxPuntos) || !piY_.Reservar(iMaxPuntos)) {
    return false;
  }
  iPuntos_ = 0;
  CadaMaterial(m, oDestinos, [&](const Material& o) {
    std::uint32_t& iPunto = piPunto_[Casilla(o.iX, o.iY)];
    if (iPunto != 0) return;
    piX_[iPuntos_] = o.iX;
    piY_[iPuntos_] = o.iY;
    // Raised before it is stored: the first point sits at index 0 but marks its cell 1, so 0 still
    // means not seen.
    iPunto = static_cast<std::uint32_t>(++iPuntos_);
  });
  return fSumas_.Reservar(iPuntos_);
}

void PuntosRepetidos::Sumar(const Mundo& m, std::size_t iHilos) {
  std::atomic<std::size_t> iSiguiente{0};
  EnHilos(iHilos, [&] {
    Lotes oLotes;
    float fTrabajo[kCeldasTrabajo];
    std::uint8_t bFallo = 0;
    for (;;) {
      // Threads take separate ranges, so no two write the same sums: 10000 points go out from 0,
      // 4096 and 8192, the last range holding 1808.
      const std::size_t iDesde = iSiguiente.fetch_add(kPuntosPorTarea);
      if (iDesde >= iPuntos_) return;
      const std::size_t n = std::min(kPuntosPorTarea, iPuntos_ - iDesde);
      if (!oLotes.Preparar(m, n)) {  // one point at a time, then
        for (std::size_t k = iDesde; k < iDesde + n; ++k) {
          fSumas_[k] = m.ValorAmbientes(piX_[k], piY_[k], fTrabajo, bFallo);
        }
        continue;
      }
      std::copy_n(piX_.data() + iDesde, n, oLotes.piX.data());
      std::copy_n(piY_.data() + iDesde, n, oLotes.piY.data());
      oLotes.SumarPorCeldas(m, n);
      std::copy_n(oLotes.fSuma.data(), n, fSumas_.data() + iDesde);
    }
  });
}

void PuntosRepetidos::Firmar(const Mundo& m, std::size_t iHilos) {
  std::atomic<std::uint32_t> iSiguiente{0};
  EnHilos(std::min<std::size_t>(iHilos, m.iNumTipos), [&] {
    Lotes oLotes;
    const bool bLotes = oLotes.Preparar(m, iPuntos_);
    // Loaded once per thread and reused for every type it takes, so SignosDelTipo must leave these
    // sums as they are.
    if (bLotes) std::copy_n(fSumas_.data(), iPuntos_, oLotes.fSuma.data());
    float fTrabajo[kCeldasTrabajo];
    std::uint8_t bFallo = 0;
    for (;;) {
      const std::uint32_t t = iSiguiente.fetch_add(1);
      if (t >= m.iNumTipos) return;
      std::int8_t* iFila = iSignos_.data() + std::size_t{t} * iPuntos_;
      if (!bLotes) {
        for (std::size_t k = 0; k < iPuntos_; ++k) {
          iFila[k] = static_cast<std::int8_t>(m.pTipos[t].Signo(fSumas_[k], fTrabajo, bFallo));
        }
        continue;
      }
      oLotes.SignosDelTipo(m, t, iPuntos_);
      std::copy_n(oLotes.iSigno.data(), iPuntos_, iFila);
    }
  });
}

}  // namespace quimeral
