// Helpers for the world tests: a world that seeds with a chosen number,
// test worlds' settings, and worlds built by hand.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hilos/hilos.h"
#include "random/reloj.h"
#include "salida/salida.h"
#include "settings/configuracion.h"
#include "sim/arranque.h"
#include "sim/mundo.h"
#include "tests/etapas_de_arranque.h"
#include "tests/prueba.h"

namespace quimeral::prueba {

// A world, its setup writing to a memory output on iHilos threads, and the
// seed iSemilla.
struct MundoPrueba {
  explicit MundoPrueba(std::uint32_t iSemilla = 1, std::uint32_t iHilos = NucleosDisponibles())
      : oSemilla(iSemilla), oArranque(oMundo, oSalida, iHilos) {}
  Semilla oSemilla;
  SalidaEnMemoria oSalida;
  Mundo oMundo;
  Arranque oArranque;
  EtapasDeArranque oEtapas{oArranque};

  // Every stage after the settings file, on the settings in oMundo.oConfig.
  Resultado Construir() { return oArranque.Construir(oSemilla); }
};

// A result that stops nothing; else its status and reasons.
inline testing::AssertionResult Bien(const Resultado& r) {
  if (r.Bien()) return testing::AssertionSuccess();
  testing::AssertionResult a = testing::AssertionFailure() << "status " << Codigo(r.eEstado);
  for (const std::string& s : r.sMotivos) a << ": " << s;
  return a;
}

// Settings of a test world file, then `sCambios` (lines read after the file,
// so their keys win).
inline Configuracion ConfiguracionDe(const std::string& sArchivo,
                                     const std::string& sCambios = "") {
  const std::string sTexto = LeerArchivo(std::string(QUIMERAL_TEST_DATA) + "/mundos/" + sArchivo);
  EXPECT_FALSE(sTexto.empty()) << sArchivo;
  Configuracion oConfig;
  LeerConfiguracionDeTexto(sTexto + "\n" + sCambios, oConfig);
  return oConfig;
}

// A world laid out by hand.
struct AmbienteDado {
  std::uint32_t iX1, iY1, iX2, iY2;
  std::string sFormula;
};
struct MaterialDado {
  std::uint16_t iTipo;
  std::uint32_t iX, iY;
};
struct EspecieDada {
  std::int32_t iTolMin, iTolMax;
  std::vector<std::array<std::int32_t, 2>> oReceta;  // {type, quantity}
};
struct Plano {
  std::vector<AmbienteDado> oAmbientes;
  std::vector<std::string> oTipos;  // formulas of x
  std::vector<MaterialDado> oMateriales;
  std::vector<EspecieDada> oEspecies;  // every recipe of the same length
  std::uint32_t iNumOrganismos = 0;
};

inline void Compilar(char* sExpr, Evaluador& oEval, const std::string& sFormula) {
  ASSERT_LT(sFormula.size(), std::size_t{kLargoMaxFormula + 1});
  std::memcpy(sExpr, sFormula.c_str(), sFormula.size() + 1);
  oEval.Compilar(sExpr, 0.0F, 0.0F);
}

inline void Levantar(MundoPrueba& oPrueba, const Plano& p) {
  Mundo& m = oPrueba.oMundo;
  m.iNumAmbientes = static_cast<std::uint32_t>(p.oAmbientes.size());
  m.iNumTipos = static_cast<std::uint32_t>(p.oTipos.size());
  m.iNumMateriales = static_cast<std::uint32_t>(p.oMateriales.size());
  m.iNumEspecies = static_cast<std::uint32_t>(p.oEspecies.size());
  m.iTiposPorEspecie =
      p.oEspecies.empty() ? 0 : static_cast<std::uint32_t>(p.oEspecies[0].oReceta.size());
  m.iMaxPorTipo = 1;
  for (const EspecieDada& e : p.oEspecies) {
    ASSERT_EQ(e.oReceta.size(), m.iTiposPorEspecie);
    for (const auto& r : e.oReceta) {
      m.iMaxPorTipo = std::max(m.iMaxPorTipo, static_cast<std::uint32_t>(r[1]));
    }
  }
  m.iNumOrganismos = p.iNumOrganismos;
  ASSERT_TRUE(Bien(oPrueba.oEtapas.Reservar()));
  for (std::uint32_t i = 0; i < m.iNumAmbientes; ++i) {
    const AmbienteDado& d = p.oAmbientes[i];
    Ambiente& a = m.pAmbientes[i];
    a.iId = static_cast<std::int32_t>(i);
    a.iX1 = d.iX1;
    a.iY1 = d.iY1;
    a.iX2 = d.iX2;
    a.iY2 = d.iY2;
    Compilar(a.sExpr, a.oEval, d.sFormula);
  }
  for (std::uint32_t i = 0; i < m.iNumTipos; ++i) {
    m.pTipos[i].iId = static_cast<std::int32_t>(i);
    Compilar(m.pTipos[i].sExpr, m.pTipos[i].oEval, p.oTipos[i]);
  }
  for (std::uint32_t i = 0; i < m.iNumMateriales; ++i) {
    m.pMateriales[i] = {p.oMateriales[i].iX, p.oMateriales[i].iY, p.oMateriales[i].iTipo};
  }
  for (std::uint32_t j = 0; j < m.iNumEspecies; ++j) {
    Especie& e = oPrueba.oEtapas.AbrirEspecie(j);
    e.iTolMin = p.oEspecies[j].iTolMin;
    e.iTolMax = p.oEspecies[j].iTolMax;
    for (std::uint32_t k = 0; k < m.iTiposPorEspecie; ++k) {
      e.piTipos[k] = p.oEspecies[j].oReceta[k][0];
      e.piCantidades[k] = p.oEspecies[j].oReceta[k][1];
    }
  }
}

// Points worth summing the environments at: every material's, and every
// corner of every rectangle with the points just outside it.
inline std::vector<std::pair<std::uint32_t, std::uint32_t>> PuntosDePrueba(const Mundo& m) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> oPuntos;
  for (std::uint32_t i = 0; i < m.iNumMateriales; ++i) {
    oPuntos.push_back({m.pMateriales[i].iX, m.pMateriales[i].iY});
  }
  for (std::uint32_t e = 0; e < m.iNumAmbientes; ++e) {
    const Ambiente& a = m.pAmbientes[e];
    for (const std::uint32_t x : {a.iX1 - 1, a.iX1, a.iX2, a.iX2 + 1}) {
      for (const std::uint32_t y : {a.iY1 - 1, a.iY1, a.iY2, a.iY2 + 1}) oPuntos.push_back({x, y});
    }
  }
  return oPuntos;
}

inline std::vector<std::int32_t> MaterialesDe(const Mundo& m, std::uint32_t j) {
  const auto ids = m.MaterialesDe(m.pOrganismos[j]);
  return {ids.begin(), ids.end()};
}

}  // namespace quimeral::prueba
