// World setup and cycles from arbitrary settings.
//
// Input: the 22 settings as signed 32-bit little-endian numbers in the order
// of the settings file, then the clock second that seeds the world; missing
// bytes read 0. Counts are cut down (remainders) so that one input runs in
// about a millisecond; every other setting is taken as it comes. One more
// byte, when odd, allows worlds some ten times larger, big enough for the
// cycle to split its work over threads.
//
// Every world must either be refused by validation, with Construir saying
// so and printing nothing, or be built; a built world's fates and run are
// then checked against plain versions of the rules that the program runs in
// a faster form: organisms claim, for each recipe entry in order, the free
// materials of that type with the lowest indices; each cycle adds to a
// living organism's stability the sign its material's type gives to the sum
// of every environment at the material's position, in environment order; an
// organism that leaves its band dies; each survivors line lists the living.
// Nothing may crash or hang.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/enteros.h"
#include "hilos/hilos.h"
#include "random/reloj.h"
#include "salida/salida.h"
#include "settings/configuracion.h"
#include "settings/validacion.h"
#include "sim/arranque.h"
#include "sim/corrida.h"
#include "sim/destinos.h"
#include "sim/mundo.h"
#include "tests/prueba.h"

namespace {

using quimeral::Mundo;
using quimeral::SinSigno;

// A scripted clock: reads the second before the seed at construction, and
// every sleep moves it on, so seeding finds the seed at once.
struct RelojGuionado {
  std::int64_t iAhora;
  static std::int64_t Leer(void* pEstado) { return static_cast<RelojGuionado*>(pEstado)->iAhora; }
  static void Dormir(void* pEstado, std::int64_t iMilisegundos) {
    static_cast<RelojGuionado*>(pEstado)->iAhora += iMilisegundos;
  }
  quimeral::Reloj Costura() & { return {&Leer, &Dormir, this}; }
};

void Fallar(const char* sQue) {
  std::fprintf(stderr, "%s\n", sQue);
  std::abort();
}

constexpr int kCiclosSueltos = 8;    // lines compared on an endless world
constexpr int kCiclosEjecutar = 64;  // a world that ends within this many runs to its end
constexpr std::size_t kHilos = 4;    // for the fates: large worlds spread over threads

std::int32_t Recortar(std::int32_t v, std::uint32_t iTope) {
  return static_cast<std::int32_t>(SinSigno(v) % iTope);
}

quimeral::Configuracion Leer(const std::uint8_t* pDatos, std::size_t iTamano,
                             std::int32_t& iSemilla) {
  std::int32_t iValores[quimeral::kNumClaves + 1] = {};
  std::memcpy(iValores, pDatos, std::min(iTamano, sizeof iValores));
  quimeral::Configuracion c;
  for (int k = 0; k < quimeral::kNumClaves; ++k) {
    c.*quimeral::kClaves[static_cast<std::size_t>(k)].pCampo = iValores[k];
  }
  iSemilla = iValores[quimeral::kNumClaves];
  const bool bGrande = iTamano > sizeof iValores && (pDatos[sizeof iValores] & 1U) != 0;
  c.iTotalAmb = Recortar(c.iTotalAmb, 16);
  c.iTotalTip = Recortar(c.iTotalTip, 16);
  c.iTotalMat = Recortar(c.iTotalMat, bGrande ? 4096 : 256);
  c.iTotalEsp = Recortar(c.iTotalEsp, 16);
  c.iTotalOrg = Recortar(c.iTotalOrg, bGrande ? 1024 : 256);
  c.iTipMatEsp = Recortar(c.iTipMatEsp, 24);
  return c;
}

// Species, materials and rectangles lie where setup draws them.
void RevisarEntidades(const Mundo& m) {
  const std::uint32_t iAnchoX = m.iXmax - m.iXmin;
  const std::uint32_t iAnchoY = m.iYmax - m.iYmin;
  for (std::uint32_t i = 0; i < m.iNumAmbientes; ++i) {
    const quimeral::Ambiente& a = m.pAmbientes[i];
    if (a.iX1 >= a.iX2 || a.iY1 >= a.iY2 || a.iX2 - m.iXmin >= iAnchoX ||
        a.iY2 - m.iYmin >= iAnchoY || a.iX1 - m.iXmin >= iAnchoX || a.iY1 - m.iYmin >= iAnchoY) {
      Fallar("an environment's rectangle lies outside the world");
    }
  }
  for (std::uint32_t i = 0; i < m.iNumMateriales; ++i) {
    const quimeral::Material& o = m.pMateriales[i];
    if (o.iTipo >= m.iNumTipos || o.iX - m.iXmin >= iAnchoX || o.iY - m.iYmin >= iAnchoY) {
      Fallar("a material lies outside the world or has no type");
    }
  }
  for (std::uint32_t j = 0; j < m.iNumEspecies; ++j) {
    const quimeral::Especie& e = m.pEspecies[j];
    if (e.iTolMin > e.iTolMax || e.piTipos.size() != m.iTiposPorEspecie) {
      Fallar("a species has an empty band or a recipe of the wrong size");
    }
    for (std::uint32_t k = 0; k < m.iTiposPorEspecie; ++k) {
      const std::uint32_t t = SinSigno(e.piTipos[k]);
      const std::uint32_t n = SinSigno(e.piCantidades[k]);
      if (t >= m.iNumTipos || n < 1 || n > m.iMaxPorTipo ||
          std::count(e.piTipos.begin(), e.piTipos.end(), e.piTipos[k]) != 1) {
        Fallar("a recipe entry is out of range or repeats a type");
      }
    }
  }
}

struct Previsto {
  bool bVive;
  std::int64_t iEstabilidad;
  std::int64_t iCambio;
};

// The free materials of type t, lowest index first, up to n of them: only
// counted, or claimed into *pLista. Returns how many were found.
std::int64_t Recorrer(const Mundo& m, std::uint32_t t, std::int64_t n,
                      std::vector<std::uint8_t>& bUsado, std::vector<std::int32_t>* pLista) {
  std::int64_t iHallados = 0;
  for (std::uint32_t i = 0; i < m.iNumMateriales && iHallados < n; ++i) {
    if (bUsado[i] != 0 || m.pMateriales[i].iTipo != t) continue;
    ++iHallados;
    if (pLista == nullptr) continue;
    bUsado[i] = 1;
    pLista->push_back(static_cast<std::int32_t>(i));
  }
  return iHallados;
}

// The organism's materials as assembling it by scanning the materials gives
// them; empty and false when some recipe entry cannot be covered.
bool Armar(const Mundo& m, const quimeral::Especie& e, std::vector<std::uint8_t>& bUsado,
           std::vector<std::int32_t>& iLista) {
  iLista.clear();
  for (std::uint32_t k = 0; k < m.iTiposPorEspecie; ++k) {
    if (Recorrer(m, SinSigno(e.piTipos[k]), e.piCantidades[k], bUsado, nullptr) <
        e.piCantidades[k]) {
      return false;
    }
  }
  for (std::uint32_t k = 0; k < m.iTiposPorEspecie; ++k) {
    Recorrer(m, SinSigno(e.piTipos[k]), e.piCantidades[k], bUsado, &iLista);
  }
  return true;
}

// Signs summed over the materials, each from every environment in order.
std::int64_t Cambio(Mundo& m, const std::vector<std::int32_t>& iLista) {
  std::int64_t iCambio = 0;
  for (const std::int32_t iMaterial : iLista) {
    const quimeral::Material& oMaterial = m.pMateriales[SinSigno(iMaterial)];
    float fSuma = 0.0F;
    for (std::uint32_t a = 0; a < m.iNumAmbientes; ++a) {
      fSuma += m.pAmbientes[a].Valor(oMaterial.iX, oMaterial.iY);
    }
    iCambio += m.pTipos[oMaterial.iTipo].Signo(fSuma);
  }
  return iCambio;
}

// Assembles every organism again by scanning the materials, and works out
// each living one's change per cycle by summing every environment.
std::vector<Previsto> Rehacer(Mundo& m) {
  std::vector<std::uint8_t> bUsado(m.iNumMateriales, 0);
  std::vector<Previsto> oPrevistos(m.iNumOrganismos);
  std::vector<std::int32_t> iLista;
  for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) {
    const quimeral::Organismo& o = m.pOrganismos[j];
    if (SinSigno(o.iEspecie) >= m.iNumEspecies) Fallar("an organism has no species");
    const quimeral::Especie& e = m.pEspecies[SinSigno(o.iEspecie)];
    const std::int64_t iMitad = e.iTolMin + (std::int64_t{e.iTolMax} - e.iTolMin) / 2;
    const bool bAlcanza = Armar(m, e, bUsado, iLista);
    const auto oMateriales = m.MaterialesDe(o);
    if ((o.bVive == 1) != bAlcanza || o.iEstabilidad != iMitad ||
        !std::equal(oMateriales.begin(), oMateriales.end(), iLista.begin(), iLista.end())) {
      Fallar("an organism differs from assembling it by scanning the materials");
    }
    oPrevistos[j] = {bAlcanza, iMitad, Cambio(m, iLista)};
  }
  return oPrevistos;
}

void UnCiclo(const Mundo& m, std::vector<Previsto>& oPrevistos) {
  for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) {
    Previsto& p = oPrevistos[j];
    if (!p.bVive) continue;
    p.iEstabilidad += p.iCambio;
    const quimeral::Especie& e = m.pEspecies[SinSigno(m.pOrganismos[j].iEspecie)];
    if (p.iEstabilidad < e.iTolMin || p.iEstabilidad > e.iTolMax) p.bVive = false;
  }
}

// The fates after c cycles against the plain state.
void Comparar(const Mundo& m, const quimeral::Destinos& d, const std::vector<Previsto>& oPrevistos,
              std::uint64_t c) {
  std::size_t i = 0;
  const auto oTodos = d.Todos();
  for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) {
    if (m.pOrganismos[j].bVive == 0) {
      if (oPrevistos[j].bVive) Fallar("an organism alive after setup has no fate");
      continue;
    }
    if (i == oTodos.size() || oTodos[i].iOrganismo != j) Fallar("the fates skip a living organism");
    const quimeral::Destino& o = oTodos[i++];
    const Previsto& p = oPrevistos[j];
    if (o.VivoEn(c) != p.bVive || o.EstabilidadTras(c) != p.iEstabilidad) {
      Fallar("a fate differs from the plain cycle");
    }
  }
  if (i != oTodos.size()) Fallar("a fate for an organism not alive");
}

// The survivors line the plain state gives.
void Imprimir(const std::vector<Previsto>& oPrevistos, std::string& sTexto) {
  sTexto += "\n\nSobreviven: ";
  for (std::size_t j = 0; j < oPrevistos.size(); ++j) {
    if (!oPrevistos[j].bVive) continue;
    sTexto += '[';
    sTexto += std::to_string(j);
    sTexto += ',';
    sTexto += std::to_string(oPrevistos[j].iEstabilidad);
    sTexto += "] ";
  }
}

bool AlguienVive(const std::vector<Previsto>& oPrevistos) {
  return std::any_of(oPrevistos.begin(), oPrevistos.end(),
                     [](const Previsto& p) { return p.bVive; });
}

// Lines 0 to iHasta (or to the first that lists nobody) from the plain
// cycle, each compared with the fates, and then the run loop over the same
// lines: it must print exactly them and stop where it foresaw.
void CompararCorrida(const Mundo& m, const quimeral::Destinos& d, std::vector<Previsto> oPrevistos,
                     std::uint64_t iHasta) {
  std::string sEsperado;
  for (std::uint64_t c = 0;; ++c) {
    Comparar(m, d, oPrevistos, c);
    Imprimir(oPrevistos, sEsperado);
    if (!AlguienVive(oPrevistos) || c == iHasta) break;
    UnCiclo(m, oPrevistos);
  }
  quimeral::Tramo oTramo;
  oTramo.oHasta = iHasta;
  quimeral::prueba::SalidaEnMemoria oSalida;
  const quimeral::Recorrido r = quimeral::Ejecutar(d, oSalida, oTramo);
  if (oSalida.Capturado() != sEsperado + "\n") Fallar("the run loop differs from the plain loop");
  const quimeral::Recorrido oPrevisto = quimeral::Prever(d, oTramo);
  if (oPrevisto.eFinal != r.eFinal || oPrevisto.oUltimaLinea != r.oUltimaLinea) {
    Fallar("the run did not stop where it was foreseen");
  }
}

// Cycles until nobody is left, or -1 when that takes more than kCiclosEjecutar.
int CiclosHastaElFin(const Mundo& m, std::vector<Previsto> oPrevistos) {
  for (int iCiclos = 0; iCiclos <= kCiclosEjecutar; ++iCiclos) {
    if (!AlguienVive(oPrevistos)) return iCiclos;
    UnCiclo(m, oPrevistos);
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pDatos, std::size_t iTamano) {
  std::int32_t iSemilla = 0;
  const quimeral::Configuracion oConfig = Leer(pDatos, iTamano, iSemilla);
  RelojGuionado oReloj{(std::int64_t{iSemilla} - 1) * 1000 + 999};

  const quimeral::Semilla oSemilla(oReloj.Costura(), std::nullopt);
  quimeral::prueba::SalidaEnMemoria oSalida;
  Mundo m;
  m.oConfig = oConfig;
  quimeral::Arranque a(m, oSalida, quimeral::NucleosDisponibles());
  const std::vector<std::string> sMotivos = quimeral::ValidarConfiguracion(oConfig);
  const quimeral::Resultado r = a.Construir(oSemilla);
  if (!sMotivos.empty()) {
    if (r.eEstado != quimeral::Estado::kRechazado || r.sMotivos != sMotivos ||
        !oSalida.Capturado().empty()) {
      Fallar("refused settings were not refused, or printed something");
    }
    return 0;
  }
  if (!r.Bien()) Fallar("accepted settings did not build a world");
  if (m.tReloj != iSemilla) Fallar("the world was not seeded with the scripted second");

  RevisarEntidades(m);
  const std::vector<Previsto> oPrevistos = Rehacer(m);
  quimeral::Destinos d;
  if (!d.Construir(m, kHilos).Bien()) Fallar("no room for the fates of a small world");
  const int iCiclos = CiclosHastaElFin(m, oPrevistos);
  CompararCorrida(
      m, d, oPrevistos,
      iCiclos >= 0 ? static_cast<std::uint64_t>(iCiclos) : std::uint64_t{kCiclosSueltos});
  return 0;
}
