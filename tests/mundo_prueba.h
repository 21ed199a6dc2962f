// Helpers for the world tests: a clock that seeds with a chosen number, a
// copy of the generator's rule to replay draws, and worlds built by hand.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "random/reloj.h"
#include "settings/configuracion.h"
#include "sim/mundo.h"
#include "sim/salida.h"

namespace quimeral::prueba {

// A clock that reads second iSemilla - 1 when the world is built and
// iSemilla from then on, so seeding happens at once with iSemilla.
inline std::int64_t iSegundoSembrado = 0;
inline int iLecturas = 0;

inline std::int64_t MilisegundosGuionados() {
  const std::int64_t t = iLecturas++ == 0 ? iSegundoSembrado - 1 : iSegundoSembrado;
  return t * 1000;
}
inline void SinDormir(std::int64_t) {}

inline Reloj RelojQueSiembra(std::uint32_t iSemilla) {
  iSegundoSembrado = iSemilla;
  iLecturas = 0;
  return {&MilisegundosGuionados, &SinDormir};
}

// The generator's rule, kept apart from the one under test.
struct Secuencia {
  std::uint32_t iEstado;
  std::uint32_t Siguiente() {
    iEstado = iEstado * 214013U + 2531011U;
    return (iEstado >> 16) & 0x7FFFU;
  }
};

// A memory output and a world writing to it, seeding with iSemilla.
struct MundoPrueba {
  explicit MundoPrueba(std::uint32_t iSemilla = 1) : oMundo(oSalida, RelojQueSiembra(iSemilla)) {}
  Salida oSalida;
  Mundo oMundo;
};

inline std::string LeerArchivo(const std::string& sRuta) {
  std::ifstream oArchivo(sRuta, std::ios::binary);
  std::ostringstream oTexto;
  oTexto << oArchivo.rdbuf();
  return oTexto.str();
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

inline void Levantar(Mundo& m, const Plano& p) {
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
  ASSERT_EQ(m.Reservar(), kHecho) << m.Motivo();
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
    Especie& e = m.pEspecies[j];
    const std::size_t iDesde = std::size_t{j} * m.iTiposPorEspecie;
    e.iId = static_cast<std::int32_t>(j);
    e.iTolMin = p.oEspecies[j].iTolMin;
    e.iTolMax = p.oEspecies[j].iTolMax;
    e.piTipos = {m.piRecetaTipos.data() + iDesde, m.iTiposPorEspecie};
    e.piCantidades = {m.piRecetaCantidades.data() + iDesde, m.iTiposPorEspecie};
    for (std::uint32_t k = 0; k < m.iTiposPorEspecie; ++k) {
      e.piTipos[k] = p.oEspecies[j].oReceta[k][0];
      e.piCantidades[k] = p.oEspecies[j].oReceta[k][1];
    }
  }
}

inline std::vector<std::int32_t> MaterialesDe(const Mundo& m, std::uint32_t j) {
  const auto ids = m.MaterialesDe(m.pOrganismos[j]);
  return {ids.begin(), ids.end()};
}

}  // namespace quimeral::prueba
