// Materials, species and organisms: their creation and their reports.
#include <algorithm>
#include <cstring>

#include "common/conteo.h"
#include "common/enteros.h"
#include "hilos/hilos.h"
#include "random/azar.h"
#include "salida/imprenta.h"
#include "sim/mundo.h"

namespace quimeral {

namespace {

// Fewer materials than this are drawn and sorted on the calling thread
// alone: a thread would cost more than it saves.
constexpr std::size_t kMaterialesPorBloque = std::size_t{1} << 15;
// Blocks for each thread, so that a thread that starts late or runs slow
// leaves its blocks to the others.
constexpr std::size_t kBloquesPorHilo = 4;
// Fewer organisms than this are built on the calling thread alone.
constexpr std::size_t kOrganismosPorBloque = std::size_t{1} << 13;
// At most this many counts by type are kept for blocks (of materials and
// of organisms), so that worlds of many types keep their memory.
constexpr std::size_t kMaxConteosDeBloques = std::size_t{1} << 20;
// Each block's counts start on a cache line of their own, so that threads
// counting side by side do not share one: 16 counts of 4 bytes.
constexpr std::size_t kConteosPorLinea = 16;

// Entries from one block's counts by type to the next one's.
std::size_t PasoDeFila(std::size_t iTipos) {
  return (iTipos + kConteosPorLinea - 1) / kConteosPorLinea * kConteosPorLinea;
}

// At most iBloques blocks, fewer when their counts by type would not fit in
// kMaxConteosDeBloques; at least 1.
std::size_t BloquesConConteos(std::size_t iBloques, std::size_t iTipos) {
  const std::size_t iPaso = std::max<std::size_t>(PasoDeFila(iTipos), 1);
  return std::max<std::size_t>(std::min(iBloques, kMaxConteosDeBloques / iPaso), 1);
}

// The first of n entities in block b of iBloques equal blocks.
std::uint32_t InicioDeBloqueDe(std::uint32_t n, std::size_t b, std::size_t iBloques) {
  return static_cast<std::uint32_t>(std::uint64_t{n} * b / iBloques);
}

// The lower middle of a band, without overflow: a band may be wider than
// the largest signed 32-bit number.
std::int32_t MitadDeBanda(const Especie& e) {
  const std::int64_t iAncho = std::int64_t{e.iTolMax} - e.iTolMin;
  return static_cast<std::int32_t>(e.iTolMin + iAncho / 2);
}

}  // namespace

std::uint32_t Mundo::HilosDeArranque() const {
  return iMaxHilos != 0 ? iMaxHilos : NucleosDisponibles();
}

std::size_t Mundo::BloquesDeMateriales() const {
  const std::size_t iPorTamano =
      (std::size_t{iNumMateriales} + kMaterialesPorBloque - 1) / kMaterialesPorBloque;
  const std::size_t iPorHilos = std::size_t{HilosDeArranque()} * kBloquesPorHilo;
  return BloquesConConteos(std::min(iPorTamano, iPorHilos), TiposPosibles());
}

std::uint32_t Mundo::InicioDeBloque(std::size_t b, std::size_t iBloques) const {
  return InicioDeBloqueDe(iNumMateriales, b, iBloques);
}

std::uint32_t* Mundo::FilasDeConteo(std::size_t& iBloques, Arreglo<std::uint32_t>& oFilas) {
  const std::size_t iTipos = TiposPosibles();
  if (iBloques > 1 && oFilas.Reservar(iBloques * PasoDeFila(iTipos))) return oFilas.data();
  // No room for a row per block: one block, counted into piLibre_, which
  // the sort sets anew once it is done.
  iBloques = 1;
  if (iTipos > 0) std::memset(piLibre_.data(), 0, iTipos * sizeof(std::uint32_t));
  return piLibre_.data();
}

void Mundo::CrearMateriales() {
  // Every material makes the same number of draws, so each block of
  // materials draws from the state Saltar finds for its first one, and the
  // generator is left where drawing them one by one would leave it.
  // These blocks are filled through in setup, materials and lists here and
  // organisms and claims in CrearOrganismos.
  pMateriales.PreferirPaginasGrandes();
  piPorTipo_.PreferirPaginasGrandes();
  pOrganismos.PreferirPaginasGrandes();
  piReclamados.PreferirPaginasGrandes();
  const SorteoDeMateriales oSorteo(iXmin, iYmin, iXmax, iYmax, iNumTipos);
  const std::uint32_t iEstado = EstadoAzar();
  const std::size_t iPaso = PasoDeFila(TiposPosibles());
  std::size_t iBloques = BloquesDeMateriales();
  Arreglo<std::uint32_t> oFilas;
  std::uint32_t* const piFilas = FilasDeConteo(iBloques, oFilas);
  EnHilos(iBloques, HilosDeArranque(), [&](std::size_t b) {
    const std::uint32_t iDesde = InicioDeBloque(b, iBloques);
    const std::uint32_t iHasta = InicioDeBloque(b + 1, iBloques);
    Corriente oAzar{Saltar(iEstado, SorteoDeMateriales::kSorteosPorMaterial * iDesde)};
    oSorteo.Sortear({pMateriales.data() + iDesde, iHasta - iDesde}, oAzar, piFilas + b * iPaso);
  });
  srand(Saltar(iEstado, SorteoDeMateriales::kSorteosPorMaterial * iNumMateriales));
  // The types are counted already: the assembly lists cost one more pass.
  OrdenarPorTipo(iBloques, piFilas);
}

Especie& Mundo::AbrirEspecie(std::uint32_t j) {
  Especie& e = pEspecies[j];
  const std::size_t iDesde = std::size_t{j} * iTiposPorEspecie;
  e.piTipos = {piRecetaTipos.data() + iDesde, iTiposPorEspecie};
  e.piCantidades = {piRecetaCantidades.data() + iDesde, iTiposPorEspecie};
  e.iId = static_cast<std::int32_t>(j);
  return e;
}

void Mundo::CrearEspecies() {
  const std::int32_t iVivoMin = oConfig.iTolVivoMin;
  const std::int32_t iVivoMax = oConfig.iTolVivoMax;
  // The difference wraps at 32 bits; it is then taken as signed.
  const auto D = static_cast<std::int32_t>(SinSigno(iVivoMax) - SinSigno(iVivoMin));
  const auto Mover = [](std::int32_t iBase, std::int32_t iPaso) {
    return static_cast<std::int32_t>(SinSigno(iBase) + SinSigno(iPaso));
  };
  for (std::uint32_t j = 0; j < iNumEspecies; ++j) {
    Especie& e = AbrirEspecie(j);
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
  const std::size_t iPaso = PasoDeFila(TiposPosibles());
  std::size_t iBloques = BloquesDeMateriales();
  Arreglo<std::uint32_t> oFilas;
  std::uint32_t* const piFilas = FilasDeConteo(iBloques, oFilas);
  EnHilos(iBloques, HilosDeArranque(), [&](std::size_t b) {
    std::uint32_t* const piConteo = piFilas + b * iPaso;
    const std::uint32_t iHasta = InicioDeBloque(b + 1, iBloques);
    for (std::uint32_t i = InicioDeBloque(b, iBloques); i < iHasta; ++i) {
      ++piConteo[pMateriales[i].iTipo];
    }
  });
  return OrdenarPorTipo(iBloques, piFilas);
}

bool Mundo::OrdenarPorTipo(std::size_t iBloques, std::uint32_t* piFilas) {
  if (piPorTipo_.size() != iNumMateriales && !piPorTipo_.Reservar(iNumMateriales)) return false;
  // Every material can be claimed once at most.
  if (!piReclamados.Redimensionar(std::max<std::size_t>(piReclamados.size(), iNumMateriales))) {
    return false;
  }
  // Counting sort by type, each type in index order: piFilas holds each
  // block's count of every type, and becomes where the block's first
  // material of every type goes; the blocks are then placed side by side.
  const std::uint32_t iTipos = TiposPosibles();
  const std::size_t iPaso = PasoDeFila(iTipos);
  std::memset(piInicioTipo_.data(), 0, (std::size_t{iTipos} + 1) * sizeof(std::uint32_t));
  for (std::size_t b = 0; b < iBloques; ++b) {
    const std::uint32_t* const piConteo = piFilas + b * iPaso;
    for (std::uint32_t t = 0; t < iTipos; ++t) piInicioTipo_[t + 1] += piConteo[t];
  }
  Acumular(piInicioTipo_.Todo());
  if (iBloques == 1) {
    for (std::uint32_t t = 0; t < iTipos; ++t) piFilas[t] = piInicioTipo_[t];
  } else {
    for (std::uint32_t t = 0; t < iTipos; ++t) piLibre_[t] = piInicioTipo_[t];
    for (std::size_t b = 0; b < iBloques; ++b) {
      std::uint32_t* const piLugar = piFilas + b * iPaso;
      for (std::uint32_t t = 0; t < iTipos; ++t) {
        const std::uint32_t iCuantos = piLugar[t];
        piLugar[t] = piLibre_[t];
        piLibre_[t] += iCuantos;
      }
    }
  }
  EnHilos(iBloques, HilosDeArranque(), [&](std::size_t b) {
    std::uint32_t* const piLugar = piFilas + b * iPaso;
    const std::uint32_t iHasta = InicioDeBloque(b + 1, iBloques);
    for (std::uint32_t i = InicioDeBloque(b, iBloques); i < iHasta; ++i) {
      piPorTipo_[piLugar[pMateriales[i].iTipo]++] = i;
    }
  });
  for (std::uint32_t t = 0; t < iTipos; ++t) piLibre_[t] = piInicioTipo_[t];
  bRepartoListo_ = true;
  return true;
}

int Mundo::ArmarOrganismo(std::uint32_t j, std::uint32_t s) {
  if (!bRepartoListo_ && !PrepararReparto()) return kSinMemoria;
  return Armar(j, s, piLibre_.data(), iNumReclamados);
}

std::uint32_t Mundo::Tomar(const Especie& e, std::uint32_t* piLibre) const {
  // Each entry is checked against the materials free now; the types of a
  // recipe are distinct, so no two entries compete for the same materials.
  for (std::uint32_t k = 0; k < iTiposPorEspecie; ++k) {
    const auto t = static_cast<std::uint32_t>(e.piTipos[k]);
    if (piInicioTipo_[t + 1] - piLibre[t] < static_cast<std::uint32_t>(e.piCantidades[k])) {
      return kNoCabe;
    }
  }
  std::uint32_t iTomados = 0;
  for (std::uint32_t k = 0; k < iTiposPorEspecie; ++k) {
    const auto iCantidad = static_cast<std::uint32_t>(e.piCantidades[k]);
    piLibre[static_cast<std::uint32_t>(e.piTipos[k])] += iCantidad;
    iTomados += iCantidad;
  }
  return iTomados;
}

int Mundo::Armar(std::uint32_t j, std::uint32_t s, std::uint32_t* piLibre,
                 std::uint32_t& iReclamados) {
  Organismo& o = pOrganismos[j];
  const Especie& e = pEspecies[s];
  o.bVive = 0;
  o.iEspecie = static_cast<std::int32_t>(s);
  o.iEstabilidad = MitadDeBanda(e);
  o.iPrimerMaterial = iReclamados;
  o.iNumMateriales = 0;
  for (std::uint32_t k = 0; k < iTiposPorEspecie; ++k) {
    const auto t = static_cast<std::uint32_t>(e.piTipos[k]);
    if (piInicioTipo_[t + 1] - piLibre[t] < static_cast<std::uint32_t>(e.piCantidades[k])) {
      return kRechazado;
    }
  }
  o.bVive = 1;
  for (std::uint32_t k = 0; k < iTiposPorEspecie; ++k) {
    const auto t = static_cast<std::uint32_t>(e.piTipos[k]);
    for (auto n = e.piCantidades[k]; n > 0; --n) {
      piReclamados[iReclamados++] = static_cast<std::int32_t>(piPorTipo_[piLibre[t]++]);
    }
  }
  o.iNumMateriales = iReclamados - o.iPrimerMaterial;
  return kHecho;
}

bool Mundo::ArmarEnBloques() {
  const std::uint32_t iHilos = HilosDeArranque();
  const std::size_t iTipos = TiposPosibles();
  const std::size_t iPaso = PasoDeFila(iTipos);
  const std::size_t iPorTamano =
      (std::size_t{iNumOrganismos} + kOrganismosPorBloque - 1) / kOrganismosPorBloque;
  const std::size_t iBloques =
      BloquesConConteos(std::min(iPorTamano, std::size_t{iHilos} * kBloquesPorHilo), iTipos);
  // With one thread the pass that finds where blocks start is pure cost.
  if (iHilos < 2 || iBloques < 2) return false;
  Arreglo<std::uint32_t> piLibres;    // piLibre_ as each block starts
  Arreglo<std::uint32_t> piPrimeros;  // iNumReclamados as each block starts
  if (!piLibres.Reservar(iBloques * iPaso) || !piPrimeros.Reservar(iBloques)) return false;

  // Which organisms live depends on those before them alone, and needs no
  // more than the free counts: a first pass on this thread works out the
  // counts at the start of every block, makes the species draws (one for
  // each organism) and leaves counts and generator as the end of assembly
  // does. Each block is then built on its own from its counts and from the
  // state of its first draw, which writes each organism and claim once.
  const RestoDeAzar oEspecie(iNumEspecies);
  const std::uint32_t iEstado = EstadoAzar();
  Corriente oAzar{iEstado};
  std::uint32_t iReclamados = iNumReclamados;
  for (std::size_t b = 0; b < iBloques; ++b) {
    if (iTipos > 0)
      std::memcpy(&piLibres[b * iPaso], piLibre_.data(), iTipos * sizeof(std::uint32_t));
    piPrimeros[b] = iReclamados;
    const std::uint32_t iHasta = InicioDeBloqueDe(iNumOrganismos, b + 1, iBloques);
    for (std::uint32_t j = InicioDeBloqueDe(iNumOrganismos, b, iBloques); j < iHasta; ++j) {
      const std::uint32_t iTomados = Tomar(pEspecies[oEspecie(oAzar.Siguiente())], piLibre_.data());
      if (iTomados != kNoCabe) iReclamados += iTomados;
    }
  }
  srand(oAzar.iEstado);
  EnHilos(iBloques, iHilos, [&](std::size_t b) {
    const std::uint32_t iDesde = InicioDeBloqueDe(iNumOrganismos, b, iBloques);
    const std::uint32_t iHasta = InicioDeBloqueDe(iNumOrganismos, b + 1, iBloques);
    Corriente oSuyo{Saltar(iEstado, iDesde)};
    std::uint32_t iSuyos = piPrimeros[b];
    for (std::uint32_t j = iDesde; j < iHasta; ++j) {
      Armar(j, oEspecie(oSuyo.Siguiente()), piLibres.data() + b * iPaso, iSuyos);
    }
  });
  iNumReclamados = iReclamados;
  return true;
}

void Mundo::CrearOrganismos() {
  if ((!bRepartoListo_ && !PrepararReparto()) || !ArmarEnBloques()) {
    const RestoDeAzar oEspecie(iNumEspecies);
    for (std::uint32_t j = 0; j < iNumOrganismos; ++j) {
      ArmarOrganismo(j, oEspecie(Azar()));
    }
  }
  // Nothing is claimed after setup: the assembly lists are no longer needed,
  // and the claims block keeps just what was claimed.
  piPorTipo_.Liberar();
  piReclamados.Redimensionar(iNumReclamados);
  bRepartoListo_ = false;
}

void Mundo::InformarOrganismos() {
  // Written the same way into the output or into a block of it.
  const auto Informar = [this](auto& oTexto, std::uint32_t j) {
    const Organismo& o = pOrganismos[j];
    oTexto.Texto("\n\nOrganismo = ");
    oTexto.Entero(static_cast<std::int32_t>(j));
    oTexto.Texto("\nVive? = ");
    oTexto.Entero(o.bVive);
    oTexto.Texto("\n");
    if (o.bVive != 1) return;
    oTexto.Texto("Especie = ");
    oTexto.Entero(o.iEspecie);
    oTexto.Texto("\nEstabilidad = ");
    oTexto.Entero(o.iEstabilidad);
    oTexto.Texto("\nNumero Materiales = ");
    oTexto.Entero(static_cast<std::int32_t>(o.iNumMateriales));
    oTexto.Texto("\nCompuesta de:\n");
    for (const std::int32_t iMaterial : MaterialesDe(o)) {
      oTexto.Entero(iMaterial);
      oTexto.Texto(",");
    }
  };
  // The most text an organism can take: its literals, 11 characters for
  // each number, and a comma after each material.
  constexpr std::size_t kCotaMuerto = 14 + 11 + 9 + 11 + 1;
  constexpr std::size_t kCotaVivo = kCotaMuerto + 10 + 11 + 15 + 11 + 21 + 11 + 15;
  constexpr std::size_t kCotaMaterial = 11 + 1;
  const auto Cota = [this](std::uint32_t j) {
    const Organismo& o = pOrganismos[j];
    return o.bVive != 1 ? kCotaMuerto : kCotaVivo + kCotaMaterial * o.iNumMateriales;
  };
  const std::size_t iCota =
      std::size_t{iNumOrganismos} * kCotaVivo + std::size_t{iNumReclamados} * kCotaMaterial;
  if (Imprenta::Conviene(oSalida_, iCota)) {
    Imprenta oImprenta(Imprenta::HilosPara(oSalida_), oSalida_.ComoRepartir().iBytes);
    if (oImprenta.Lista()) {
      oImprenta.FormatearEnOrden(
          oSalida_, iNumOrganismos,
          [&](std::size_t iDesde, std::size_t iBytes) {
            std::size_t j = iDesde;
            for (std::size_t iLleno = 0; j < iNumOrganismos; ++j) {
              iLleno += Cota(static_cast<std::uint32_t>(j));
              if (iLleno > iBytes) break;
            }
            return j;
          },
          [&](std::size_t iDesde, std::size_t iHasta, Bloque& oBloque) {
            for (std::size_t j = iDesde; j < iHasta; ++j) {
              Informar(oBloque, static_cast<std::uint32_t>(j));
            }
          });
      return;
    }
  }
  for (std::uint32_t j = 0; j < iNumOrganismos; ++j) Informar(oSalida_, j);
}

}  // namespace quimeral
