#include "sim/destinos.h"

#include <algorithm>

#include "common/traduccion.h"
#include "hilos/hilos.h"
#include "sim/cambios.h"

namespace quimeral {

std::uint64_t UltimaLinea(std::int32_t iEstabilidad, std::int32_t iTolMin, std::int32_t iTolMax,
                          std::int64_t iCambio) {
  if (iCambio == 0) return kNunca;
  // Room left before the band is passed on the side the change moves to; the
  // organism stays inside for as many whole steps as fit in it.
  const std::int64_t iHolgura =
      iCambio > 0 ? std::int64_t{iTolMax} - iEstabilidad : std::int64_t{iEstabilidad} - iTolMin;
  const std::uint64_t iPaso = iCambio > 0 ? static_cast<std::uint64_t>(iCambio)
                                          : static_cast<std::uint64_t>(-(iCambio + 1)) + 1;
  return static_cast<std::uint64_t>(iHolgura) / iPaso;
}

std::int64_t Destino::EstabilidadTras(std::uint64_t k) const {
  const std::uint64_t iCiclos = iUltimaLinea == kNunca ? 0 : std::min(k, iUltimaLinea + 1);
  // (last line + 1) steps of the change reach at most one change past the
  // band's room: far inside 64 bits.
  return iCambio == 0 ? iEstabilidad : iEstabilidad + static_cast<std::int64_t>(iCiclos) * iCambio;
}

namespace {

// Fates a task of Construir works out at a time, and below how many a
// thread more is not worth starting.
constexpr std::size_t kDestinosPorPieza = 256;
constexpr std::size_t kDestinosPorHilo = std::size_t{1} << 16;

}  // namespace

Resultado Destinos::Construir(const Mundo& oMundo, std::size_t iHilos) {
  std::size_t n = 0;
  for (std::uint32_t j = 0; j < oMundo.iNumOrganismos; ++j) {
    if (oMundo.pOrganismos[j].bVive == 1) ++n;
  }
  if (!oDestinos_.Reservar(n)) {
    return Resultado::Fallo(Estado::kSinMemoria,
                            Tr("not enough memory for the organisms' fates (iTotalOrg)"));
  }
  std::size_t k = 0;
  for (std::uint32_t j = 0; j < oMundo.iNumOrganismos; ++j) {
    const Organismo& o = oMundo.pOrganismos[j];
    if (o.bVive == 1) oDestinos_[k++] = {j, o.iEstabilidad, 0, 0};
  }
  CalcularCambios(oMundo, oDestinos_.Todo(), iHilos);
  // Each fate's last line (a division apiece) on the threads, a piece of the
  // table a task; then how the run ends, in one pass.
  const std::size_t iPiezas = (n + kDestinosPorPieza - 1) / kDestinosPorPieza;
  const std::size_t iUsados = std::min({iHilos, n / kDestinosPorHilo, kTopeDeHilos});
  EnHilos(iPiezas, static_cast<std::uint32_t>(iUsados), [&](std::size_t p) {
    const std::size_t iHasta = std::min(n, (p + 1) * kDestinosPorPieza);
    for (std::size_t q = p * kDestinosPorPieza; q < iHasta; ++q) {
      Destino& d = oDestinos_[q];
      const Organismo& o = oMundo.pOrganismos[d.iOrganismo];
      const Especie& e = oMundo.pEspecies[static_cast<std::uint32_t>(o.iEspecie)];
      d.iUltimaLinea = UltimaLinea(d.iEstabilidad, e.iTolMin, e.iTolMax, d.iCambio);
    }
  });
  iInmortales_ = 0;
  oVidaMasLarga_.reset();
  for (const Destino& d : oDestinos_.Todo()) {
    if (d.iUltimaLinea == kNunca) {
      ++iInmortales_;
    } else if (!oVidaMasLarga_ || d.iUltimaLinea > *oVidaMasLarga_) {
      oVidaMasLarga_ = d.iUltimaLinea;
    }
  }
  return {};
}

std::optional<std::uint64_t> Destinos::LineaFinal() const {
  if (iInmortales_ > 0) return std::nullopt;
  return oVidaMasLarga_ ? *oVidaMasLarga_ + 1 : 0;
}

std::optional<std::uint64_t> Destinos::LineaEstable() const {
  if (iInmortales_ == 0) return std::nullopt;
  return oVidaMasLarga_ ? *oVidaMasLarga_ + 1 : 0;
}

}  // namespace quimeral
