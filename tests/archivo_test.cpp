// The lab's files: rows reach the disk whole, in order, and the first
// failure, of opening or of writing, is the one reported.
#include "lab/archivo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "prueba.h"

namespace quimeral::lab {
namespace {

std::string Fila(std::size_t iBytes, char cRelleno) {
  std::string s(iBytes - 1, cRelleno);
  s += '\n';
  return s;
}

TEST(Archivo, LasFilasLleganEnterasYEnOrden) {
  struct Caso {
    std::vector<std::size_t> iFilas;
    std::size_t iEnDiscoAntesDeCerrar;  // what must have gone out already
  };
  const Caso kCasos[] = {
      {{100, 200}, 0},                 // both wait in the buffer
      {{60000, 10000}, 60000},         // the second does not fit: the first goes alone
      {{70000}, 70000},                // larger than the buffer: out at once
      {{30000, 30000, 30000}, 60000},  // two fit, the third waits
      {{65536, 1}, 65536},             // exactly the buffer, then a byte
  };
  for (const Caso& oCaso : kCasos) {
    SCOPED_TRACE(testing::Message()
                 << oCaso.iFilas.size() << " filas, la primera de " << oCaso.iFilas.front());
    const prueba::DirectorioTemporal oDir;
    const std::string sRuta = (oDir.Ruta() / "filas.csv").string();
    Archivo oArchivo;
    ASSERT_TRUE(oArchivo.Abrir(sRuta));
    std::string sEsperado;
    char cRelleno = 'a';
    for (const std::size_t iBytes : oCaso.iFilas) {
      const std::string sFila = Fila(iBytes, cRelleno++);
      oArchivo.Escribir(sFila);
      sEsperado += sFila;
    }
    EXPECT_EQ(std::filesystem::file_size(sRuta), oCaso.iEnDiscoAntesDeCerrar);
    EXPECT_TRUE(oArchivo.Cerrar());
    EXPECT_TRUE(prueba::LeerArchivo(sRuta) == sEsperado);
  }
}

TEST(Archivo, CuentaElPrimerFallo) {
  Archivo oSinCarpeta;
  EXPECT_FALSE(oSinCarpeta.Abrir("/no-existe-esta-carpeta/x.csv"));
  EXPECT_FALSE(oSinCarpeta.Bien());
  EXPECT_EQ(oSinCarpeta.Error(), ENOENT);
  EXPECT_EQ(oSinCarpeta.Motivo(), std::strerror(ENOENT));

  Archivo oLleno;
  ASSERT_TRUE(oLleno.Abrir("/dev/full"));
  oLleno.Escribir("fila\n");
  EXPECT_TRUE(oLleno.Bien());  // still in the buffer
  EXPECT_FALSE(oLleno.Vaciar());
  EXPECT_EQ(oLleno.Error(), ENOSPC);
  oLleno.Escribir("otra\n");
  EXPECT_FALSE(oLleno.Cerrar());
  EXPECT_EQ(oLleno.Error(), ENOSPC);
  EXPECT_EQ(oLleno.Motivo(), std::strerror(ENOSPC));
}

}  // namespace
}  // namespace quimeral::lab
