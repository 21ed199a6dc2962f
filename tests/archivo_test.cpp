// The lab's files: rows reach the disk whole, in order, and the first
// failure, of opening or of writing, is the one reported.
#include "archivos/archivo.h"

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
    ASSERT_TRUE(oArchivo.Abrir(sRuta).Bien());
    std::string sEsperado;
    char cRelleno = 'a';
    for (const std::size_t iBytes : oCaso.iFilas) {
      const std::string sFila = Fila(iBytes, cRelleno++);
      oArchivo.Escribir(sFila);
      sEsperado += sFila;
    }
    EXPECT_EQ(std::filesystem::file_size(sRuta), oCaso.iEnDiscoAntesDeCerrar);
    EXPECT_TRUE(oArchivo.Cerrar().Bien());
    EXPECT_TRUE(prueba::LeerArchivo(sRuta) == sEsperado);
  }
}

TEST(Archivo, CuentaElPrimerFallo) {
  Archivo oSinCarpeta;
  const std::string sSinCarpeta = "/no-existe-esta-carpeta/x.csv";
  const Resultado oAbierto = oSinCarpeta.Abrir(sSinCarpeta);
  EXPECT_EQ(oAbierto.eEstado, Estado::kSalidaFallida);
  EXPECT_EQ(oAbierto.sMotivos, std::vector<std::string>{"no se pudo escribir " + sSinCarpeta +
                                                        ": " + std::strerror(ENOENT)});
  EXPECT_FALSE(oSinCarpeta.Bien());
  EXPECT_EQ(oSinCarpeta.Error(), ENOENT);

  Archivo oLleno;
  ASSERT_TRUE(oLleno.Abrir("/dev/full").Bien());
  oLleno.Escribir("fila\n");
  EXPECT_TRUE(oLleno.Bien());  // still in the buffer
  EXPECT_FALSE(oLleno.Vaciar().Bien());
  EXPECT_EQ(oLleno.Error(), ENOSPC);
  oLleno.Escribir("otra\n");
  const Resultado oCerrado = oLleno.Cerrar();
  EXPECT_EQ(oLleno.Error(), ENOSPC);
  EXPECT_EQ(oCerrado.eEstado, Estado::kSalidaFallida);
  EXPECT_EQ(oCerrado.sMotivos,
            std::vector<std::string>{std::string("no se pudo escribir /dev/full: ") +
                                     std::strerror(ENOSPC)});
}

}  // namespace
}  // namespace quimeral::lab
