// Sensitivity in memory, as a caller in this process (the Python module)
// runs it: the indices it keeps are those --sensitivity-rows gives of the
// same rows, and a design that is not the options' is refused.
#include <gtest/gtest.h>

#include <string>

#include "lab/corridas/correr.h"
#include "lab/experimentos/ejecutar.h"
#include "lab/experimentos/filas.h"
#include "lab/experimentos/hacer_diseno.h"
#include "tests/prueba.h"

namespace quimeral::lab {
namespace {

PedidoDeExperimento Pedido() {
  PedidoDeExperimento o;
  std::string sError;
  for (const char* s : {"iTotalOrg=5:30", "iMaxMatTip=1:4"}) {
    std::optional<Variacion> v = AnalizarVariacion(s, sError);
    EXPECT_TRUE(v) << sError;
    o.oExperimento.oVariaciones.push_back(*v);
  }
  o.oExperimento.oSobol = 12;
  o.oExperimento.oRemuestras = 50;
  o.oExperimento.oSemillaDiseno = 5;
  o.eProgreso = Progreso::kNada;
  o.oExperimento.sSensibilidad = "sensitivity";
  o.oSemilla = 3;
  o.oReplicas = 2;
  o.sArchivo = QUIMERAL_EJEMPLOS "/Quimeral.ini";
  return o;
}

Configuracion Ajustes(const PedidoDeExperimento& o) {
  Configuracion c;
  EXPECT_TRUE(LeerAjustes(o, c).Bien());
  return c;
}

TEST(SensibilidadEnMemoria, LosIndicesDeSusFilas) {
  const PedidoDeExperimento o = Pedido();
  Diseno d;
  ASSERT_TRUE(HacerDiseno(o.oExperimento, d).Bien());
  std::string sFilas = CabeceraDeFilas(d.Claves()), sIndices;
  Salidas s;
  s.oSensibilidad.Guardar(sIndices, o.oExperimento.sSensibilidad);
  s.fFila = [&sFilas](const FilaDeCorrida& f) {
    sFilas += TextoDeFila(f);
    return true;
  };
  ASSERT_TRUE(EjecutarEnMemoria(o, Ajustes(o), d, s, 2).Bien());
  // Indices, not a note that there were too few rows.
  ASSERT_NE(sIndices.find(",12,\n"), std::string::npos) << sIndices;

  prueba::DirectorioTemporal t;
  PedidoDeExperimento r = Pedido();
  r.oExperimento.sFilasDeSensibilidad = t.Escribir("filas.csv", sFilas);
  r.oExperimento.sSensibilidad = (t.Ruta() / "s.csv").string();
  ASSERT_TRUE(SensibilidadDeFilas(r).Bien());
  EXPECT_EQ(prueba::LeerArchivo(r.oExperimento.sSensibilidad), sIndices);
}

TEST(SensibilidadEnMemoria, OtroDisenoRechazado) {
  const PedidoDeExperimento o = Pedido();
  PedidoDeExperimento p = Pedido();
  p.oExperimento.oSemillaDiseno = 6;
  Diseno d;
  ASSERT_TRUE(HacerDiseno(p.oExperimento, d).Bien());
  Salidas s;
  s.fFila = [](const FilaDeCorrida&) { return true; };
  EXPECT_EQ(EjecutarEnMemoria(o, Ajustes(o), d, s, 1).eEstado, Estado::kRechazado);
}

}  // namespace
}  // namespace quimeral::lab
