// Materials, species and organisms: their creation and their reports.
#include <algorithm>
#include <cstring>

#include "random/azar.h"
#include "sim/mundo.h"

namespace quimeral {

namespace {

std::uint32_t Azar() { return static_cast<std::uint32_t>(rand()); }

// The lower middle of a band, without overflow: a band may be wider than
// the largest signed 32-bit number.
std::int32_t MitadDeBanda(const Especie& e) {
  const std::int64_t iAncho = std::int64_t{e.iTolMax} - e.iTolMin;
  return static_cast<std::int32_t>(e.iTolMin + iAncho / 2);
}

}  // namespace

void Mundo::CrearMateriales() {
  for (std::uint32_t i = 0; i < iNumMateriales; ++i) {
    pMateriales[i].Inicializar(iXmin, iYmin, iXmax, iYmax, iNumTipos);
  }
}

void Mundo::CrearEspecies() {
  const std::int32_t iVivoMin = oConfig.iTolVivoMin;
  const std::int32_t iVivoMax = oConfig.iTolVivoMax;
  // The difference wraps at 32 bits; it is then taken as signed.
  const auto D = static_cast<std::int32_t>(static_cast<std::uint32_t>(iVivoMax) -
                                           static_cast<std::uint32_t>(iVivoMin));
  const auto Mover = [](std::int32_t iBase, std::int32_t iPaso) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(iBase) +
                                     static_cast<std::uint32_t>(iPaso));
  };
  for (std::uint32_t j = 0; j < iNumEspecies; ++j) {
    Especie& e = pEspecies[j];
    const std::size_t iDesde = std::size_t{j} * iTiposPorEspecie;
    e.piTipos = {piRecetaTipos.data() + iDesde, iTiposPorEspecie};
    e.piCantidades = {piRecetaCantidades.data() + iDesde, iTiposPorEspecie};
    e.iId = static_cast<std::int32_t>(j);
    do {
      e.iTolMin = Mover(iVivoMin, rand() % D);
      e.iTolMax = Mover(iVivoMax, -(rand() % D));
    } while (e.iTolMin > e.iTolMax);
    for (std::uint32_t k = 0; k < iTiposPorEspecie; ++k) {
      std::uint32_t t = Azar() % iNumTipos;
      while (bEnReceta_[t] != 0) t = Azar() % iNumTipos;  // the types of a recipe are distinct
      bEnReceta_[t] = 1;
      e.piTipos[k] = static_cast<std::int32_t>(t);
      e.piCantidades[k] = static_cast<std::int32_t>(1 + Azar() % iMaxPorTipo);
    }
    for (const std::int32_t t : e.piTipos) bEnReceta_[static_cast<std::uint32_t>(t)] = 0;
  }
}

void Mundo::InformarEspecies() {
  for (std::uint32_t j = 0; j < iNumEspecies; ++j) {
    const Especie& e = pEspecies[j];
    oSalida_.Texto("\n\nEspecie = ");
    oSalida_.Entero(e.iId);
    oSalida_.Texto("  Compuesta de:\n");
    for (std::uint32_t k = 0; k < iTiposPorEspecie; ++k) {
      oSalida_.Texto("[");
      oSalida_.Entero(e.piTipos[k]);
      oSalida_.Texto(",");
      oSalida_.Entero(e.piCantidades[k]);
      oSalida_.Texto("] ");
    }
  }
}

bool Mundo::PrepararReparto() {
  if (piPorTipo_.size() != iNumMateriales && !piPorTipo_.Reservar(iNumMateriales)) return false;
  // Every material can be claimed once at most.
  if (!piReclamados.Redimensionar(std::max<std::size_t>(piReclamados.size(), iNumMateriales))) {
    return false;
  }
  // Counting sort of the free materials by type, each type in index order.
  const std::uint32_t iTipos = TiposPosibles();
  std::memset(piInicioTipo_.data(), 0, (std::size_t{iTipos} + 1) * sizeof(std::uint32_t));
  for (std::uint32_t i = 0; i < iNumMateriales; ++i) {
    if (pMateriales[i].bUsado == 0) ++piInicioTipo_[pMateriales[i].iTipo + 1U];
  }
  for (std::uint32_t t = 0; t < iTipos; ++t) {
    piInicioTipo_[t + 1] += piInicioTipo_[t];
    piLibre_[t] = piInicioTipo_[t];
  }
  for (std::uint32_t i = 0; i < iNumMateriales; ++i) {
    if (pMateriales[i].bUsado == 0) piPorTipo_[piLibre_[pMateriales[i].iTipo]++] = i;
  }
  for (std::uint32_t t = 0; t < iTipos; ++t) piLibre_[t] = piInicioTipo_[t];
  bRepartoListo_ = true;
  return true;
}

int Mundo::ArmarOrganismo(std::uint32_t j, std::uint32_t s) {
  if (!bRepartoListo_ && !PrepararReparto()) return -1;
  Organismo& o = pOrganismos[j];
  const Especie& e = pEspecies[s];
  o.bVive = 0;
  o.iEspecie = static_cast<std::int32_t>(s);
  o.iEstabilidad = MitadDeBanda(e);
  o.iPrimerMaterial = iNumReclamados;
  o.iNumMateriales = 0;
  // Each entry is checked against the materials free now; the types of a
  // recipe are distinct, so no two entries compete for the same materials.
  for (std::uint32_t k = 0; k < iTiposPorEspecie; ++k) {
    const auto t = static_cast<std::uint32_t>(e.piTipos[k]);
    if (piInicioTipo_[t + 1] - piLibre_[t] < static_cast<std::uint32_t>(e.piCantidades[k])) {
      return -1;
    }
  }
  o.bVive = 1;
  for (std::uint32_t k = 0; k < iTiposPorEspecie; ++k) {
    const auto t = static_cast<std::uint32_t>(e.piTipos[k]);
    for (auto n = e.piCantidades[k]; n > 0; --n) {
      const std::uint32_t iMaterial = piPorTipo_[piLibre_[t]++];
      pMateriales[iMaterial].bUsado = 1;
      piReclamados[iNumReclamados++] = static_cast<std::int32_t>(iMaterial);
    }
  }
  o.iNumMateriales = iNumReclamados - o.iPrimerMaterial;
  return 1;
}

void Mundo::CrearOrganismos() {
  for (std::uint32_t j = 0; j < iNumOrganismos; ++j) {
    ArmarOrganismo(j, Azar() % iNumEspecies);
  }
  // Nothing is claimed after setup: the assembly lists are no longer needed,
  // and the claims block keeps just what was claimed.
  piPorTipo_.Liberar();
  piReclamados.Redimensionar(iNumReclamados);
  bRepartoListo_ = false;
}

void Mundo::InformarOrganismos() {
  for (std::uint32_t j = 0; j < iNumOrganismos; ++j) {
    const Organismo& o = pOrganismos[j];
    oSalida_.Texto("\n\nOrganismo = ");
    oSalida_.Entero(static_cast<std::int32_t>(j));
    oSalida_.Texto("\nVive? = ");
    oSalida_.Entero(o.bVive);
    oSalida_.Texto("\n");
    if (o.bVive != 1) continue;
    oSalida_.Texto("Especie = ");
    oSalida_.Entero(o.iEspecie);
    oSalida_.Texto("\nEstabilidad = ");
    oSalida_.Entero(o.iEstabilidad);
    oSalida_.Texto("\nNumero Materiales = ");
    oSalida_.Entero(static_cast<std::int32_t>(o.iNumMateriales));
    oSalida_.Texto("\nCompuesta de:\n");
    for (const std::int32_t iMaterial : MaterialesDe(o)) {
      oSalida_.Entero(iMaterial);
      oSalida_.Texto(",");
    }
  }
}

}  // namespace quimeral
