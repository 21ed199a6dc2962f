// The first cycle's changes, batches and distinct points included, against
// recomputing every material with every environment in order, on random
// worlds: spread out, crowded on tiny planes (points repeat, many lie on
// rectangle edges), near 2^31 (infinite and NaN sums), and with whatever
// number of threads.
#include "sim/cambios.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expr/nucleo.h"
#include "sim/lotes.h"
#include "sim/mundo.h"
#include "sim/puntos_repetidos.h"
#include "tests/mundo_prueba.h"

namespace quimeral {
namespace {

using prueba::MundoPrueba;

// The plain rule: every environment in index order, one point at a time.
float SumaDeTodos(const Mundo& m, std::uint32_t x, std::uint32_t y) {
  float fTrabajo[kCeldasTrabajo];
  std::uint8_t bFallo = 0;
  float fSuma = 0.0F;
  for (std::uint32_t e = 0; e < m.iNumAmbientes; ++e) {
    fSuma += m.pAmbientes[e].Valor(x, y, fTrabajo, bFallo);
  }
  return fSuma;
}

int SignoDe(const Mundo& m, std::uint32_t t, float fSuma) {
  float fTrabajo[kCeldasTrabajo];
  std::uint8_t bFallo = 0;
  return m.pTipos[t].Signo(fSuma, fTrabajo, bFallo);
}

std::int64_t CambioDeReferencia(const Mundo& m, std::uint32_t j) {
  std::int64_t iCambio = 0;
  for (const std::int32_t i : m.MaterialesDe(m.pOrganismos[j])) {
    const Material& o = m.pMateriales[static_cast<std::uint32_t>(i)];
    iCambio += SignoDe(m, o.iTipo, SumaDeTodos(m, o.iX, o.iY));
  }
  return iCambio;
}

// Any NaN equals any other (which one an operation gives is the compiler's
// choice of operand order, and only "is it NaN" is ever read); other values
// compare bit for bit.
bool MismoValor(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

struct MundoDado {
  const char* sArchivo;
  const char* sCambios;  // settings read after the file's
};

const MundoDado kMundos[] = {
    // Coordinates near 2^31: infinite and NaN sums.
    {"case000.ini", "iTotalAmb=30;iTotalMat=2000;iTotalOrg=600;"},
    // Negative bounds that wrap, big rectangles.
    {"case011.ini", "iTotalAmb=150;"},
    // A plane of nearly all 32 bits a side: the batches' grid at its widest.
    {"case011.ini",
     "iXmin=-2147483647;iXmax=2147483647;iYmin=-2147483647;iYmax=2147483647;iTotalAmb=60;"},
    // The longest formulas, parentheses everywhere.
    {"case013.ini", "iTotalAmb=40;iTotalMat=3000;iTotalOrg=900;"},
    {"case037.ini", "iTotalMat=6000;iTotalOrg=2500;iTotalAmb=12;"},
    // Enough materials for several runs of batches on several threads.
    {"case037.ini", "iTotalMat=40000;iTotalOrg=14000;iTotalAmb=12;"},
    // Crowded tiny planes: 4, 36 and 81 points, every one on some edge; few
    // types (one sign per pair of point and type) and many (sums only).
    {"case039.ini", "iXmin=0;iXmax=2;iYmin=0;iYmax=2;iTotalAmb=300;iTotalMat=3000;iTotalOrg=900;"},
    {"case030.ini",
     "iXmin=5;iXmax=11;iYmin=5;iYmax=11;iTotalAmb=90;iTotalMat=4000;iTotalOrg=1200;"},
    {"case035.ini",
     "iXmin=0;iXmax=9;iYmin=0;iYmax=9;iTotalTip=200;iMaxMatTip=4;iTotalMat=6000;iTotalOrg=900;"},
    // Points that repeat on a plane of about one cell per material.
    {"case030.ini",
     "iXmin=0;iXmax=60;iYmin=0;iYmax=60;iTotalAmb=40;iTotalMat=4000;iTotalOrg=1300;"},
    // Near 2^31 on a tiny plane: every repeated point's sum infinite or NaN.
    {"case000.ini",
     "iXmin=2147483000;iXmax=2147483004;iYmin=-3;iYmax=1;iTotalAmb=30;iTotalMat=900;iTotalOrg="
     "300;"},
};

std::string Lineas(const char* s) {
  std::string r;
  for (const char* c = s; *c != '\0'; ++c) r += *c == ';' ? std::string(";\n") : std::string(1, *c);
  return r;
}

template <typename Probar>
void EnCadaMundo(int iSemillas, Probar&& ProbarMundo) {
  for (const MundoDado& w : kMundos) {
    const Configuracion oConfig = prueba::ConfiguracionDe(w.sArchivo, Lineas(w.sCambios));
    for (int k = 0; k < iSemillas; ++k) {
      const auto iSemilla = static_cast<std::uint32_t>(2246822519U * (k + 3));
      SCOPED_TRACE(testing::Message()
                   << w.sArchivo << " " << w.sCambios << " semilla " << iSemilla);
      MundoPrueba p(iSemilla);
      p.oMundo.oConfig = oConfig;
      ASSERT_TRUE(prueba::Bien(p.Construir()));
      ProbarMundo(p.oMundo);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

std::vector<std::uint32_t> Vivos(const Mundo& m) {
  std::vector<std::uint32_t> v;
  for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) {
    if (m.pOrganismos[j].bVive == 1) v.push_back(j);
  }
  return v;
}

// Fates of the organisms piVivos with no change yet.
std::vector<Destino> SinCambio(const std::vector<std::uint32_t>& piVivos) {
  std::vector<Destino> d;
  for (const std::uint32_t j : piVivos) d.push_back({j, 0, 12345, 0});
  return d;
}

// The changes CalcularCambios gives the organisms piVivos, in their order.
std::vector<std::int64_t> Cambios(const Mundo& m, const std::vector<std::uint32_t>& piVivos,
                                  std::size_t iHilos, Camino eCamino) {
  std::vector<Destino> d = SinCambio(piVivos);
  CalcularCambios(m, d, iHilos, eCamino);
  std::vector<std::int64_t> iCambios;
  for (const Destino& x : d) iCambios.push_back(x.iCambio);
  return iCambios;
}

TEST(CalcularCambios, IgualQueRecalcularTodoConCualquierNumeroDeHilos) {
  int iNoNulos = 0;
  EnCadaMundo(3, [&](const Mundo& m) {
    const std::vector<std::uint32_t> piVivos = Vivos(m);
    std::vector<std::int64_t> iReferencia;
    for (const std::uint32_t j : piVivos) iReferencia.push_back(CambioDeReferencia(m, j));
    for (const std::int64_t c : iReferencia) iNoNulos += c != 0;
    for (const Camino eCamino : {Camino::kUnoAUno, Camino::kLotes, Camino::kSegunTamano}) {
      for (const std::size_t iHilos : {1, 2, 7}) {
        SCOPED_TRACE(testing::Message()
                     << "camino " << static_cast<int>(eCamino) << " hilos " << iHilos);
        ASSERT_EQ(Cambios(m, piVivos, iHilos, eCamino), iReferencia);
      }
    }
    // A part of the living, in any order, gets the same changes.
    std::vector<std::uint32_t> piParte;
    std::vector<std::int64_t> iEsperado;
    for (std::size_t k = piVivos.size(); k-- > 0;) {
      if (k % 3 == 0) continue;
      piParte.push_back(piVivos[k]);
      iEsperado.push_back(iReferencia[k]);
    }
    ASSERT_EQ(Cambios(m, piParte, 3, Camino::kLotes), iEsperado);
  });
  EXPECT_GT(iNoNulos, 0);
}

// The sums of batches at every material's point, every rectangle's corners
// and the points just outside them, and the signs at those sums, on every
// instruction set; the points are left as they were given.
TEST(Lotes, SumasYSignosIgualesQuePuntoAPunto) {
  int iNoFinitos = 0;
  EnCadaMundo(2, [&](const Mundo& m) {
    const auto oPuntos = prueba::PuntosDePrueba(m);
    for (const Objetivo eObjetivo : ObjetivosDeLaMaquina()) {
      SCOPED_TRACE(NombreDe(eObjetivo));
      ASSERT_TRUE(ForzarObjetivo(eObjetivo));
      Lotes oLotes;
      ASSERT_TRUE(oLotes.Preparar(m, oPuntos.size()));
      for (std::size_t k = 0; k < oPuntos.size(); ++k) {
        oLotes.piX[k] = oPuntos[k].first;
        oLotes.piY[k] = oPuntos[k].second;
        oLotes.piTipo[k] = static_cast<std::uint16_t>(k % m.iNumTipos);
      }
      oLotes.SumarPorCeldas(m, oPuntos.size());
      oLotes.SignosPorTipo(m, oPuntos.size());
      for (std::size_t k = 0; k < oPuntos.size(); ++k) {
        const auto [x, y] = oPuntos[k];
        ASSERT_EQ(oLotes.piX[k], x) << k;
        ASSERT_EQ(oLotes.piY[k], y) << k;
        const float fReferencia = SumaDeTodos(m, x, y);
        ASSERT_TRUE(MismoValor(oLotes.fSuma[k], fReferencia))
            << "(" << x << "," << y << ") " << oLotes.fSuma[k] << " " << fReferencia;
        ASSERT_EQ(oLotes.iSigno[k], SignoDe(m, oLotes.piTipo[k], fReferencia)) << k;
        iNoFinitos += !std::isfinite(fReferencia);
      }
    }
    ASSERT_TRUE(ForzarObjetivo(std::nullopt));
  });
  EXPECT_GT(iNoFinitos, 0);
}

// Where the points crowd, every material's point has its sum, and with few
// types its signs, worked out once; spread-out worlds are left alone.
TEST(PuntosRepetidos, UnaSumaYUnSignoPorPunto) {
  int iConSignos = 0, iSoloSumas = 0, iSinSumas = 0;
  EnCadaMundo(2, [&](const Mundo& m) {
    const std::vector<std::uint32_t> piVivos = Vivos(m);
    std::size_t iMateriales = 0;
    for (const std::uint32_t j : piVivos) iMateriales += m.pOrganismos[j].iNumMateriales;
    PuntosRepetidos oRepetidos;
    oRepetidos.Construir(m, SinCambio(piVivos), iMateriales, 4);
    iConSignos += oRepetidos.HaySignos();
    iSoloSumas += oRepetidos.HaySumas() && !oRepetidos.HaySignos();
    iSinSumas += !oRepetidos.HaySumas();
    if (!oRepetidos.HaySumas()) return;
    for (const std::uint32_t j : piVivos) {
      for (const std::int32_t i : m.MaterialesDe(m.pOrganismos[j])) {
        const Material& o = m.pMateriales[static_cast<std::uint32_t>(i)];
        const float fReferencia = SumaDeTodos(m, o.iX, o.iY);
        ASSERT_TRUE(MismoValor(oRepetidos.Suma(o.iX, o.iY), fReferencia))
            << "(" << o.iX << "," << o.iY << ")";
        if (oRepetidos.HaySignos()) {
          ASSERT_EQ(oRepetidos.Signo(o.iX, o.iY, o.iTipo), SignoDe(m, o.iTipo, fReferencia));
        }
      }
    }
  });
  // The worlds met every case.
  EXPECT_GT(iConSignos, 0);
  EXPECT_GT(iSoloSumas, 0);
  EXPECT_GT(iSinSumas, 0);
}

}  // namespace
}  // namespace quimeral
