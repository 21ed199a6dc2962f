// --map and --plot through the program: the pictures change nothing it
// prints, land in their files as well-formed SVG (small even for the large
// benchmark world), and a file that cannot be written ends the run with
// status 4 like every other output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kEjemplo = std::string(QUIMERAL_EJEMPLOS) + "/Quimeral.ini";

struct Llamada {
  int iEstado = -1;
  std::string sSalida, sErrores;
};

// quimeral with these arguments, run in oDirectorio.
Llamada Llamar(const fs::path& oDirectorio, const std::string& sArgumentos) {
  const std::string sOrden = "cd '" + oDirectorio.string() + "' && '" QUIMERAL_BIN "' " +
                             sArgumentos + " >salida.txt 2>errores.txt";
  const int i = std::system(sOrden.c_str());
  Llamada r;
  r.iEstado = WIFEXITED(i) ? WEXITSTATUS(i) : -1;
  r.sSalida = LeerArchivo(oDirectorio / "salida.txt");
  r.sErrores = LeerArchivo(oDirectorio / "errores.txt");
  return r;
}

bool HayXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

void EsperarSvg(const fs::path& oRuta) {
  ASSERT_TRUE(fs::exists(oRuta)) << oRuta;
  EXPECT_EQ(LeerArchivo(oRuta).rfind("</svg>\n"), fs::file_size(oRuta) - 7) << oRuta;
  if (HayXmllint()) {
    EXPECT_EQ(std::system(("xmllint --noout '" + oRuta.string() + "'").c_str()), 0) << oRuta;
  }
}

TEST(Dibujos, NoCambianLaSalidaYSonSvg) {
  // A run draws both pictures; a sweep only its plot (a map of many worlds
  // is refused by the options).
  for (const auto& [sSerie, sDibujos] :
       {std::pair{"-s 77 -n 6", " --map mapa.svg --plot grafico.svg"},
        std::pair{"--replicates 12 -s 5 -j 3", " --plot grafico.svg"}}) {
    SCOPED_TRACE(sSerie);
    DirectorioTemporal d;
    const Llamada a = Llamar(d.Ruta(), std::string(sSerie) + " '" + kEjemplo + "'");
    const Llamada b = Llamar(d.Ruta(), std::string(sSerie) + sDibujos + " '" + kEjemplo + "'");
    ASSERT_EQ(a.iEstado, 0) << a.sErrores;
    EXPECT_EQ(b.iEstado, 0) << b.sErrores;
    EXPECT_EQ(a.sSalida, b.sSalida);
    EXPECT_EQ(b.sErrores, "");
    EsperarSvg(d.Ruta() / "grafico.svg");
    if (std::string(sDibujos).find("--map") != std::string::npos) EsperarSvg(d.Ruta() / "mapa.svg");
  }
}

TEST(Dibujos, ArchivoQueNoSeEscribeTerminaConCuatro) {
  DirectorioTemporal d;
  for (const char* sArgumentos :
       {"-q -s 1 --map /dev/full", "-q -s 1 --plot /dev/full", "-s 1 --map no/hay/mapa.svg",
        "--replicates 3 -s 1 --plot /dev/full", "--replicates 3 -s 1 --plot no/hay/g.svg"}) {
    SCOPED_TRACE(sArgumentos);
    const Llamada r = Llamar(d.Ruta(), std::string(sArgumentos) + " '" + kEjemplo + "'");
    EXPECT_EQ(r.iEstado, 4);
    EXPECT_NE(r.sErrores.find("no se pudo escribir"), std::string::npos) << r.sErrores;
  }
}

// Five million materials still make a map of a few MB: cells, not dots.
TEST(Dibujos, ElMapaDelMundoGrandeEsChico) {
  DirectorioTemporal d;
  const std::string sGrande = std::string(QUIMERAL_EJEMPLOS) + "/../bench/worlds/large.ini";
  const Llamada r = Llamar(d.Ruta(), "-q -s 3 --map m.svg --plot p.svg '" + sGrande + "'");
  ASSERT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_LT(fs::file_size(d.Ruta() / "m.svg"), std::uintmax_t{4} << 20);
  EXPECT_LT(fs::file_size(d.Ruta() / "p.svg"), std::uintmax_t{1} << 20);
  EsperarSvg(d.Ruta() / "m.svg");
  EsperarSvg(d.Ruta() / "p.svg");
}

}  // namespace
}  // namespace quimeral::e2e
