// Materials, species and organisms: their creation and their reports.
#include "sim/arranque.h"

#include <algorithm>
#include <cstring>

#include "common/conteo.h"
#include "common/enteros.h"
#include "common/invariante.h"
#include "hilos/hilos.h"
#include "random/azar.h"
#include "salida/imprenta.h"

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

std::size_t Arranque::BloquesDeMateriales() const {
  const std::size_t iPorTamano =
      (std::size_t{m_.iNumMateriales} + kMaterialesPorBloque - 1) / kMaterialesPorBloque;
  const std::size_t iPorHilos = std::size_t{iHilos_} * kBloquesPorHilo;
  return BloquesConConteos(std::min(iPorTamano, iPorHilos), m_.TiposPosibles());
}

std::uint32_t Arranque::InicioDeBloque(std::size_t b, std::size_t iBloques) const {
  return InicioDeBloqueDe(m_.iNumMateriales, b, iBloques);
}

std::uint32_t* Arranque::FilasDeConteo(std::size_t& iBloques, Arreglo<std::uint32_t>& oFilas) {
  const std::size_t iTipos = m_.TiposPosibles();
  if (iBloques > 1 && oFilas.Reservar(iBloques * PasoDeFila(iTipos))) return oFilas.data();
  // No room for a row per block: one block, counted into r_.piLibre, which
  // the sort sets anew once it is done.
  iBloques = 1;
  if (iTipos > 0) std::memset(r_.piLibre.data(), 0, iTipos * sizeof(std::uint32_t));
  return r_.piLibre.data();
}

void Arranque::CrearMateriales() {
  // Every material makes the same number of draws, so each block of
  // materials draws from the state Saltar finds for its first one, and the
  // generator is left where drawing them one by one would leave it.
  // These blocks are filled through in setup, materials and lists here and
  // organisms and claims in CrearOrganismos.
  m_.pMateriales.PreferirPaginasGrandes();
  r_.piPorTipo.PreferirPaginasGrandes();
  m_.pOrganismos.PreferirPaginasGrandes();
  m_.piReclamados.PreferirPaginasGrandes();
  const SorteoDeMateriales oSorteo(m_.iXmin, m_.iYmin, m_.iXmax, m_.iYmax, m_.iNumTipos);
  const std::uint32_t iEstado = EstadoAzar();
  const std::size_t iPaso = PasoDeFila(m_.TiposPosibles());
  std::size_t iBloques = BloquesDeMateriales();
  Arreglo<std::uint32_t> oFilas;
  std::uint32_t* const piFilas = FilasDeConteo(iBloques, oFilas);
  EnHilos(iBloques, iHilos_, [&](std::size_t b) {
    const std::uint32_t iDesde = InicioDeBloque(b, iBloques);
    const std::uint32_t iHasta = InicioDeBloque(b + 1, iBloques);
    Corriente oAzar{Saltar(iEstado, SorteoDeMateriales::kSorteosPorMaterial * iDesde)};
    oSorteo.Sortear({m_.pMateriales.data() + iDesde, iHasta - iDesde}, oAzar, piFilas + b * iPaso);
  });
  srand(Saltar(iEstado, SorteoDeMateriales::kSorteosPorMaterial * m_.iNumMateriales));
  // The types are counted already: the assembly lists cost one more pass.
  // It cannot fail here: Reservar took both of the blocks it may ask for.
  static_cast<void>(OrdenarPorTipo(iBloques, piFilas));
}

Especie& Arranque::AbrirEspecie(std::uint32_t j) {
  Especie& e = m_.pEspecies[j];
  const std::size_t iDesde = std::size_t{j} * m_.iTiposPorEspecie;
  e.piTipos = {m_.piRecetaTipos.data() + iDesde, m_.iTiposPorEspecie};
  e.piCantidades = {m_.piRecetaCantidades.data() + iDesde, m_.iTiposPorEspecie};
  e.iId = static_cast<std::int32_t>(j);
  return e;
}

void Arranque::CrearEspecies() {
  const std::int32_t iVivoMin = m_.oConfig.iTolVivoMin;
  const std::int32_t iVivoMax = m_.oConfig.iTolVivoMax;
  // The difference wraps at 32 bits; it is then taken as signed.
  const auto D = static_cast<std::int32_t>(SinSigno(iVivoMax) - SinSigno(iVivoMin));
  const auto Mover = [](std::int32_t iBase, std::int32_t iPaso) {
    return static_cast<std::int32_t>(SinSigno(iBase) + SinSigno(iPaso));
  };
  for (std::uint32_t j = 0; j < m_.iNumEspecies; ++j) {
    Especie& e = AbrirEspecie(j);
    do {
      e.iTolMin = Mover(iVivoMin, rand() % D);
      e.iTolMax = Mover(iVivoMax, -(rand() % D));
    } while (e.iTolMin > e.iTolMax);
    for (std::uint32_t k = 0; k < m_.iTiposPorEspecie; ++k) {
      std::uint32_t t = Azar() % m_.iNumTipos;
      while (r_.bEnReceta[t] != 0) t = Azar() % m_.iNumTipos;  // the types of a recipe are distinct
      r_.bEnReceta[t] = 1;
      e.piTipos[k] = static_cast<std::int32_t>(t);
      e.piCantidades[k] = static_cast<std::int32_t>(1 + Azar() % m_.iMaxPorTipo);
    }
    for (const std::int32_t t : e.piTipos) r_.bEnReceta[static_cast<std::uint32_t>(t)] = 0;
  }
}

void InformarEspecies(const Mundo& m, Salida& oSalida) {
  for (std::uint32_t j = 0; j < m.iNumEspecies; ++j) {
    const Especie& e = m.pEspecies[j];
    oSalida.Texto("\n\nEspecie = ");
    oSalida.Entero(e.iId);
    oSalida.Texto("  Compuesta de:\n");
    for (std::uint32_t k = 0; k < m.iTiposPorEspecie; ++k) {
      oSalida.Texto("[");
      oSalida.Entero(e.piTipos[k]);
      oSalida.Texto(",");
      oSalida.Entero(e.piCantidades[k]);
      oSalida.Texto("] ");
    }
  }
}

bool Arranque::PrepararReparto() {
  const std::size_t iPaso = PasoDeFila(m_.TiposPosibles());
  std::size_t iBloques = BloquesDeMateriales();
  Arreglo<std::uint32_t> oFilas;
  std::uint32_t* const piFilas = FilasDeConteo(iBloques, oFilas);
  EnHilos(iBloques, iHilos_, [&](std::size_t b) {
    std::uint32_t* const piConteo = piFilas + b * iPaso;
    const std::uint32_t iHasta = InicioDeBloque(b + 1, iBloques);
    for (std::uint32_t i = InicioDeBloque(b, iBloques); i < iHasta; ++i) {
      ++piConteo[m_.pMateriales[i].iTipo];
    }
  });
  return OrdenarPorTipo(iBloques, piFilas);
}

bool Arranque::OrdenarPorTipo(std::size_t iBloques, std::uint32_t* piFilas) {
  if (r_.piPorTipo.size() != m_.iNumMateriales && !r_.piPorTipo.Reservar(m_.iNumMateriales))
    return false;
  // Every material can be claimed once at most.
  if (!m_.piReclamados.Redimensionar(
          std::max<std::size_t>(m_.piReclamados.size(), m_.iNumMateriales))) {
    return false;
  }
  // Counting sort by type, each type in index order: piFilas holds each
  // block's count of every type, and becomes where the block's first
  // material of every type goes; the blocks are then placed side by side.
  const std::uint32_t iTipos = m_.TiposPosibles();
  const std::size_t iPaso = PasoDeFila(iTipos);
  std::memset(r_.piInicioTipo.data(), 0, (std::size_t{iTipos} + 1) * sizeof(std::uint32_t));
  for (std::size_t b = 0; b < iBloques; ++b) {
    const std::uint32_t* const piConteo = piFilas + b * iPaso;
    for (std::uint32_t t = 0; t < iTipos; ++t) r_.piInicioTipo[t + 1] += piConteo[t];
  }
  Acumular(r_.piInicioTipo.Todo());
  QUIMERAL_INVARIANTE(r_.piInicioTipo[iTipos] == m_.iNumMateriales,
                      "every material has a type a draw can reach");
  if (iBloques == 1) {
    for (std::uint32_t t = 0; t < iTipos; ++t) piFilas[t] = r_.piInicioTipo[t];
  } else {
    for (std::uint32_t t = 0; t < iTipos; ++t) r_.piLibre[t] = r_.piInicioTipo[t];
    for (std::size_t b = 0; b < iBloques; ++b) {
      std::uint32_t* const piLugar = piFilas + b * iPaso;
      for (std::uint32_t t = 0; t < iTipos; ++t) {
        const std::uint32_t iCuantos = piLugar[t];
        piLugar[t] = r_.piLibre[t];
        r_.piLibre[t] += iCuantos;
      }
    }
  }
  EnHilos(iBloques, iHilos_, [&](std::size_t b) {
    std::uint32_t* const piLugar = piFilas + b * iPaso;
    const std::uint32_t iHasta = InicioDeBloque(b + 1, iBloques);
    for (std::uint32_t i = InicioDeBloque(b, iBloques); i < iHasta; ++i) {
      r_.piPorTipo[piLugar[m_.pMateriales[i].iTipo]++] = i;
    }
  });
  for (std::uint32_t t = 0; t < iTipos; ++t) r_.piLibre[t] = r_.piInicioTipo[t];
  r_.bListo = true;
  return true;
}

Retorno Arranque::ArmarOrganismo(std::uint32_t j, std::uint32_t s) {
  if (!r_.bListo && !PrepararReparto()) return Retorno::kSinMemoria;
  return Armar(j, s, r_.piLibre.data(), m_.iNumReclamados);
}

std::uint32_t Arranque::Tomar(const Especie& e, std::uint32_t* piLibre) const {
  // Each entry is checked against the materials free now; the types of a
  // recipe are distinct, so no two entries compete for the same materials.
  for (std::uint32_t k = 0; k < m_.iTiposPorEspecie; ++k) {
    const auto t = static_cast<std::uint32_t>(e.piTipos[k]);
    if (r_.piInicioTipo[t + 1] - piLibre[t] < static_cast<std::uint32_t>(e.piCantidades[k])) {
      return kNoCabe;
    }
  }
  std::uint32_t iTomados = 0;
  for (std::uint32_t k = 0; k < m_.iTiposPorEspecie; ++k) {
    const auto iCantidad = static_cast<std::uint32_t>(e.piCantidades[k]);
    piLibre[static_cast<std::uint32_t>(e.piTipos[k])] += iCantidad;
    iTomados += iCantidad;
  }
  return iTomados;
}

Retorno Arranque::Armar(std::uint32_t j, std::uint32_t s, std::uint32_t* piLibre,
                        std::uint32_t& iReclamados) {
  QUIMERAL_INVARIANTE(j < m_.iNumOrganismos && s < m_.iNumEspecies,
                      "an organism of the world, of a species of the world");
  Organismo& o = m_.pOrganismos[j];
  const Especie& e = m_.pEspecies[s];
  o.bVive = 0;
  o.iEspecie = static_cast<std::int32_t>(s);
  o.iEstabilidad = MitadDeBanda(e);
  o.iPrimerMaterial = iReclamados;
  o.iNumMateriales = 0;
  for (std::uint32_t k = 0; k < m_.iTiposPorEspecie; ++k) {
    const auto t = static_cast<std::uint32_t>(e.piTipos[k]);
    if (r_.piInicioTipo[t + 1] - piLibre[t] < static_cast<std::uint32_t>(e.piCantidades[k])) {
      return Retorno::kRechazado;
    }
  }
  o.bVive = 1;
  for (std::uint32_t k = 0; k < m_.iTiposPorEspecie; ++k) {
    const auto t = static_cast<std::uint32_t>(e.piTipos[k]);
    for (auto n = e.piCantidades[k]; n > 0; --n) {
      m_.piReclamados[iReclamados++] = static_cast<std::int32_t>(r_.piPorTipo[piLibre[t]++]);
    }
    // The free materials of a type are the tail of its list, never past it.
    QUIMERAL_INVARIANTE(r_.piInicioTipo[t] <= piLibre[t] && piLibre[t] <= r_.piInicioTipo[t + 1],
                        "the free materials of a type are a tail of its list");
  }
  o.iNumMateriales = iReclamados - o.iPrimerMaterial;
  return Retorno::kHecho;
}

bool Arranque::ArmarEnBloques() {
  const std::uint32_t iHilos = iHilos_;
  const std::size_t iTipos = m_.TiposPosibles();
  const std::size_t iPaso = PasoDeFila(iTipos);
  const std::size_t iPorTamano =
      (std::size_t{m_.iNumOrganismos} + kOrganismosPorBloque - 1) / kOrganismosPorBloque;
  const std::size_t iBloques =
      BloquesConConteos(std::min(iPorTamano, std::size_t{iHilos} * kBloquesPorHilo), iTipos);
  // With one thread the pass that finds where blocks start is pure cost.
  if (iHilos < 2 || iBloques < 2) return false;
  Arreglo<std::uint32_t> piLibres;    // r_.piLibre as each block starts
  Arreglo<std::uint32_t> piPrimeros;  // m_.iNumReclamados as each block starts
  if (!piLibres.Reservar(iBloques * iPaso) || !piPrimeros.Reservar(iBloques)) return false;

  // Which organisms live depends on those before them alone, and needs no
  // more than the free counts: a first pass on this thread works out the
  // counts at the start of every block, makes the species draws (one for
  // each organism) and leaves counts and generator as the end of assembly
  // does. Each block is then built on its own from its counts and from the
  // state of its first draw, which writes each organism and claim once.
  const RestoDeAzar oEspecie(m_.iNumEspecies);
  const std::uint32_t iEstado = EstadoAzar();
  Corriente oAzar{iEstado};
  std::uint32_t iReclamados = m_.iNumReclamados;
  for (std::size_t b = 0; b < iBloques; ++b) {
    if (iTipos > 0)
      std::memcpy(&piLibres[b * iPaso], r_.piLibre.data(), iTipos * sizeof(std::uint32_t));
    piPrimeros[b] = iReclamados;
    const std::uint32_t iHasta = InicioDeBloqueDe(m_.iNumOrganismos, b + 1, iBloques);
    for (std::uint32_t j = InicioDeBloqueDe(m_.iNumOrganismos, b, iBloques); j < iHasta; ++j) {
      const std::uint32_t iTomados =
          Tomar(m_.pEspecies[oEspecie(oAzar.Siguiente())], r_.piLibre.data());
      if (iTomados != kNoCabe) iReclamados += iTomados;
    }
  }
  srand(oAzar.iEstado);
  EnHilos(iBloques, iHilos, [&](std::size_t b) {
    const std::uint32_t iDesde = InicioDeBloqueDe(m_.iNumOrganismos, b, iBloques);
    const std::uint32_t iHasta = InicioDeBloqueDe(m_.iNumOrganismos, b + 1, iBloques);
    Corriente oSuyo{Saltar(iEstado, iDesde)};
    std::uint32_t iSuyos = piPrimeros[b];
    // kRechazado leaves an organism dead, which is part of the world.
    for (std::uint32_t j = iDesde; j < iHasta; ++j) {
      static_cast<void>(Armar(j, oEspecie(oSuyo.Siguiente()), piLibres.data() + b * iPaso, iSuyos));
    }
    // The first pass worked out where each block's claims start: a block
    // built on its own must end where the next one starts.
    QUIMERAL_INVARIANTE(iSuyos == (b + 1 < iBloques ? piPrimeros[b + 1] : iReclamados),
                        "a block of organisms claims what the first pass foresaw");
  });
  m_.iNumReclamados = iReclamados;
  return true;
}

void Arranque::CrearOrganismos() {
  if ((!r_.bListo && !PrepararReparto()) || !ArmarEnBloques()) {
    const RestoDeAzar oEspecie(m_.iNumEspecies);
    // kRechazado: an organism too few free materials are left for is dead,
    // which is part of the world. kSinMemoria cannot come: Reservar took the
    // blocks the assembly lists are made in, so PrepararReparto needs no
    // more memory here.
    for (std::uint32_t j = 0; j < m_.iNumOrganismos; ++j) {
      static_cast<void>(ArmarOrganismo(j, oEspecie(Azar())));
    }
  }
  QUIMERAL_INVARIANTE(m_.iNumReclamados <= m_.iNumMateriales,
                      "a material is claimed by one organism at most");
  // Nothing is claimed after setup: the assembly lists are no longer needed,
  // and the claims block keeps just what was claimed.
  r_.piPorTipo.Liberar();
  m_.piReclamados.Redimensionar(m_.iNumReclamados);
  r_.bListo = false;
}

void InformarOrganismos(const Mundo& m, Salida& oSalida) {
  // Written the same way into the output or into a block of it.
  const auto Informar = [&m](auto& oTexto, std::uint32_t j) {
    const Organismo& o = m.pOrganismos[j];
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
    for (const std::int32_t iMaterial : m.MaterialesDe(o)) {
      oTexto.Entero(iMaterial);
      oTexto.Texto(",");
    }
  };
  // The most text an organism can take: its literals, 11 characters for
  // each number, and a comma after each material.
  constexpr std::size_t kCotaMuerto = 14 + 11 + 9 + 11 + 1;
  constexpr std::size_t kCotaVivo = kCotaMuerto + 10 + 11 + 15 + 11 + 21 + 11 + 15;
  constexpr std::size_t kCotaMaterial = 11 + 1;
  const auto Cota = [&m](std::uint32_t j) {
    const Organismo& o = m.pOrganismos[j];
    return o.bVive != 1 ? kCotaMuerto : kCotaVivo + kCotaMaterial * o.iNumMateriales;
  };
  const std::size_t iCota =
      std::size_t{m.iNumOrganismos} * kCotaVivo + std::size_t{m.iNumReclamados} * kCotaMaterial;
  if (Imprenta::Conviene(oSalida, iCota)) {
    Imprenta oImprenta(Imprenta::HilosPara(oSalida), oSalida.ComoRepartir().iBytes);
    if (oImprenta.Lista()) {
      oImprenta.FormatearEnOrden(
          oSalida, m.iNumOrganismos,
          [&](std::size_t iDesde, std::size_t iBytes) {
            std::size_t j = iDesde;
            for (std::size_t iLleno = 0; j < m.iNumOrganismos; ++j) {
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
  for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) Informar(oSalida, j);
}

}  // namespace quimeral
