// A whole run printed with its long texts split over threads in blocks
// reads byte for byte as the run printed in one pass on one thread.
#include <gtest/gtest.h>

#include <string>

#include "mundo_prueba.h"
#include "sim/corrida.h"
#include "sim/destinos.h"

namespace quimeral {
namespace {

using prueba::MundoPrueba;

// Organisms of 3 to 12 materials, some left without enough of them, in a
// narrow band: they die over many lines, a few at a time.
Configuracion Mundo2000() {
  Configuracion c;
  c.iXmax = 200;
  c.iYmax = 200;
  c.iTotalAmb = 12;
  c.iTotalTip = 6;
  c.iTotalMat = 12000;
  c.iTotalEsp = 9;
  c.iTotalOrg = 2000;
  c.iLongExprAmb = 9;
  c.iProbN = 30;
  c.iProbX = 30;
  c.iProbY = 30;
  c.iProbP = 10;
  c.iLongExprTip = 5;
  c.iTipProbN = 50;
  c.iTipProbX = 40;
  c.iTipProbP = 10;
  c.iTipMatEsp = 3;
  c.iMaxMatTip = 4;
  c.iTolVivoMin = -40;
  c.iTolVivoMax = 40;
  return c;
}

struct Corrida {
  std::string sTexto;
  std::size_t iLineas = 0;
  std::size_t iLineasConMuertes = 0;
};

Corrida Correr(const Reparto& oReparto) {
  Corrida c;
  MundoPrueba p(77);
  p.oSalida->Repartir(oReparto);
  p.oMundo.oConfig = Mundo2000();
  EXPECT_TRUE(prueba::Bien(p.Construir()));
  Destinos oDestinos;
  EXPECT_TRUE(oDestinos.Construir(p.oMundo, 1).Bien());
  Tramo oTramo;
  oTramo.oHasta = 400;
  oTramo.bHastaEstable = true;
  Ejecutar(oDestinos, p.oSalida, oTramo, [&](const Linea& l) {
    ++c.iLineas;
    c.iLineasConMuertes += l.iMuertes > 0;
    return true;
  });
  c.sTexto = p.oSalida.Capturado();
  return c;
}

TEST(SalidaEnBloques, IgualQueEnUnaPasada) {
  const Corrida oUna = Correr({1, Reparto::kBytesPorBloque});
  // The world does what the cases below rely on.
  ASSERT_GE(oUna.iLineasConMuertes, 10U);
  ASSERT_NE(oUna.sTexto.find("Vive? = 0"), std::string::npos);
  ASSERT_NE(oUna.sTexto.find("Numero Materiales = 9"), std::string::npos);
  // Blocks of 64 bytes hold two survivors and no living organism, which goes
  // out straight through a block's buffer; 300 bytes hold one or two
  // organisms; the defaults, one block for most of the lines.
  const Reparto kRepartos[] = {
      {2, 64}, {7, 64}, {0, 64}, {2, 300}, {7, 300}, {7, 4096}, {0, Reparto::kBytesPorBloque}};
  for (const Reparto& r : kRepartos) {
    SCOPED_TRACE(testing::Message() << r.iHilos << " hilos, bloques de " << r.iBytes);
    const Corrida c = Correr(r);
    EXPECT_EQ(c.iLineas, oUna.iLineas);
    EXPECT_EQ(c.sTexto.size(), oUna.sTexto.size());
    EXPECT_TRUE(c.sTexto == oUna.sTexto);  // in one piece: a mismatch would flood the listing
  }
}

}  // namespace
}  // namespace quimeral
