// --map and --plot through the program: the pictures change nothing it
// prints, land in their files as well-formed SVG (small even for the large
// benchmark world), and a file that cannot be written ends the run with
// status 4 like every other output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/ejecucion.h"
#include "viz/textos_svg.h"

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
    EXPECT_EQ(b.sErrores, a.sErrores);  // nothing said besides what the run says (-j on few cores)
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
    EXPECT_NE(r.sErrores.find("could not write"), std::string::npos) << r.sErrores;
  }
}

// The tick labels of each axis of a picture: texts centred on one height
// (an x axis) or ending at one place (a y axis).
std::map<std::string, std::vector<std::string>> RotulosPorEje(const std::string& sSvg) {
  std::map<std::string, std::vector<std::string>> r;
  // Panels stacked share the x of their y axes: labels go up an axis, so
  // one that lies lower starts the next axis.
  std::map<std::string, std::pair<int, double>> oPanel;
  for (const prueba::TextoSvg& t : prueba::TextosSvg(sSvg)) {
    const bool bX = t.sAncla == "middle";
    const bool bRotulo = t.sLetra == "13" && (bX || t.sAncla == "end") && !t.sTexto.empty() &&
                         t.sTexto.find_first_not_of("-0123456789.kMGT%") == std::string::npos;
    if (!bRotulo) continue;
    std::string sEje = (bX ? "x at y=" : "y at x=") + std::to_string(bX ? t.y : t.x);
    if (!bX) {
      auto& [iPanel, fAnterior] = oPanel.try_emplace(sEje, 0, -1.0).first->second;
      if (fAnterior >= 0 && t.y > fAnterior) ++iPanel;
      fAnterior = t.y;
      sEje += ", panel " + std::to_string(iPanel);
    }
    r[sEje].push_back(t.sTexto);
  }
  return r;
}

// The README's examples and a capped run: no axis of their pictures says the
// same label twice (they did: "0 0 0 1 1 1", "1M" six times).
TEST(Dibujos, NingunEjeRepiteUnRotulo) {
  const std::string sEjemplos = QUIMERAL_EJEMPLOS;
  for (const std::string& sArgumentos :
       {"-q --seed 1700000004 --plot p.svg '" + sEjemplos + "/pequeno.ini'",
        "-q --seed 1700000004 -n 3 --plot p.svg --map m.svg '" + sEjemplos + "/pequeno.ini'",
        "-q -s 1700000001 --map m.svg --plot p.svg '" + sEjemplos + "/referencia.ini'",
        "--replicates 20 -s 1 --plot p.svg '" + sEjemplos + "/pequeno.ini'"}) {
    SCOPED_TRACE(sArgumentos);
    DirectorioTemporal d;
    const Llamada r = Llamar(d.Ruta(), sArgumentos);
    ASSERT_EQ(r.iEstado, 0) << r.sErrores;
    for (const char* sDibujo : {"p.svg", "m.svg"}) {
      if (!fs::exists(d.Ruta() / sDibujo)) continue;
      const auto oEjes = RotulosPorEje(LeerArchivo(d.Ruta() / sDibujo));
      EXPECT_FALSE(oEjes.empty()) << sDibujo;
      for (const auto& [sEje, sRotulos] : oEjes) {
        EXPECT_EQ(std::set<std::string>(sRotulos.begin(), sRotulos.end()).size(), sRotulos.size())
            << sDibujo << ", " << sEje << ": " << testing::PrintToString(sRotulos);
      }
    }
  }
}

// A shard that holds none of its sweep's seeds still writes its plot, which
// says so instead of counting "0 worlds (seeds 2 to 1)".
TEST(Dibujos, UnaParteSinSemillas) {
  DirectorioTemporal d;
  const Llamada r =
      Llamar(d.Ruta(), "--replicates 1 --shard 0/2 -s 2 --plot p.svg '" + kEjemplo + "'");
  ASSERT_EQ(r.iEstado, 0) << r.sErrores;
  EsperarSvg(d.Ruta() / "p.svg");
  const std::string sSvg = LeerArchivo(d.Ruta() / "p.svg");
  EXPECT_NE(sSvg.find("no worlds: this share of the sweep holds none of its seeds"),
            std::string::npos);
  EXPECT_EQ(sSvg.find("0 worlds"), std::string::npos);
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

// A title names the settings as the world was made: the file by its base
// name when typed from the root (no folder of this machine), and every
// --set, in every kind of picture.
TEST(Dibujos, ElTituloDiceLosAjustes) {
  const std::string sAjustes = " --set iMaxMatTip=2 --set iTotalOrg=9 '" + kEjemplo + "'";
  for (const char* sArgumentos :
       {"-q -s 3 --map p.svg", "-q -s 3 --plot p.svg", "--replicates 3 -s 1 --plot p.svg",
        "--replicates 2 -s 1 --vary iXmax=50,60 --plot p.svg",
        "--replicates 2 -s 1 --vary iXmax=50,60 --vary iYmax=50,60 --plot p.svg",
        "--replicates 1 -s 1 --vary iXmax=40:60 --vary iYmax=40:60 --morris 2 --plot p.svg"}) {
    SCOPED_TRACE(sArgumentos);
    DirectorioTemporal d;
    const Llamada r = Llamar(d.Ruta(), sArgumentos + sAjustes);
    ASSERT_EQ(r.iEstado, 0) << r.sErrores;
    const std::vector<prueba::TextoSvg> oTextos =
        prueba::TextosSvg(LeerArchivo(d.Ruta() / "p.svg"));
    ASSERT_FALSE(oTextos.empty());
    const std::string& sTitulo = oTextos.front().sTexto;
    EXPECT_NE(sTitulo.find(" Quimeral.ini --set iMaxMatTip=2 --set iTotalOrg=9"), std::string::npos)
        << sTitulo;
    EXPECT_EQ(sTitulo.find('/'), std::string::npos) << sTitulo;
  }
}

}  // namespace
}  // namespace quimeral::e2e
