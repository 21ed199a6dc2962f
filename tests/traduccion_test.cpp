#include "common/traduccion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/prueba.h"

namespace quimeral {
namespace {

namespace fs = std::filesystem;

struct CasoDeFormato {
  const char* sPlantilla;
  const char* sEsperado;
};

// Two values, "a" and "bb": what each template becomes.
TEST(Formatear, PoneCadaValorDondeLaPlantillaDice) {
  for (const CasoDeFormato& c : {
           CasoDeFormato{"{0} of {1}", "a of bb"},
           {"{1} then {0}", "bb then a"},  // a translation's own order
           {"{0}{0}-{1}", "aa-bb"},
           {"no values", "no values"},
           {"{{0}} is {0}", "{0} is a"},  // doubled braces are braces
           {"} and }}", "} and }"},
           {"{2} is past the values", "{2} is past the values"},
           {"{0", "{0"},  // never closed
           {"{x} {} {-1}", "{x} {} {-1}"},
           {"{0000}", "{0000}"},  // more digits than any message has values
           {"{01}", "bb"},
           {"", ""},
       }) {
    EXPECT_EQ(Formatear(c.sPlantilla, {"a", "bb"}), c.sEsperado) << c.sPlantilla;
  }
}

TEST(Formatear, ValoresDeCualquierClase) {
  const std::string s = "texto";
  EXPECT_EQ(Tr("{0}, {1}, {2}, {3}", s, std::string_view("vista"), -7, std::uint64_t{1} << 63),
            "texto, vista, -7, 9223372036854775808");
  // No catalog was chosen: the message is its own text, in either form.
  EXPECT_EQ(TrPlural("{0} world", "{0} worlds", 1, 1), "1 world");
  EXPECT_EQ(TrPlural("{0} world", "{0} worlds", 0, 0), "0 worlds");
}

// A catalog in LOCALE/LANG/LC_MESSAGES/quimeral.mo under `oCarpeta`.
void Catalogo(const fs::path& oCarpeta, const char* sIdioma) {
  fs::create_directories(oCarpeta / sIdioma / "LC_MESSAGES");
  std::ofstream(oCarpeta / sIdioma / "LC_MESSAGES" / "quimeral.mo").put('\n');
}

TEST(CarpetaDeCatalogos, LaMasCercanaAlArchivo) {
  prueba::DirectorioTemporal d;
  const fs::path oRaiz = d.Ruta();
  // The build tree: the program with locale/ beside it, the module two
  // folders below; an install: bin/ and share/locale under the prefix.
  Catalogo(oRaiz / "build" / "locale", "es");
  fs::create_directories(oRaiz / "build" / "python" / "quimeral");
  Catalogo(oRaiz / "prefijo" / "share" / "locale", "fr");
  fs::create_directories(oRaiz / "prefijo" / "bin");
  fs::create_directories(oRaiz / "prefijo" / "lib" / "python3" / "dist-packages" / "quimeral");
  // A locale folder with no catalog of ours is not taken.
  fs::create_directories(oRaiz / "prefijo" / "bin" / "locale" / "es" / "LC_MESSAGES");
  const auto Carpeta = [&](const fs::path& o) { return fs::path(CarpetaDeCatalogos(o.string())); };
  EXPECT_EQ(Carpeta(oRaiz / "build" / "quimeral"), oRaiz / "build" / "locale");
  EXPECT_EQ(Carpeta(oRaiz / "build" / "python" / "quimeral" / "_core.so"),
            oRaiz / "build" / "locale");
  EXPECT_EQ(Carpeta(oRaiz / "prefijo" / "bin" / "quimeral"),
            oRaiz / "prefijo" / "share" / "locale");
  EXPECT_EQ(
      Carpeta(oRaiz / "prefijo" / "lib" / "python3" / "dist-packages" / "quimeral" / "_core.so"),
      oRaiz / "prefijo" / "share" / "locale");
  // Found nowhere near (or not known): the install's folder.
  fs::create_directories(oRaiz / "suelto");
  EXPECT_EQ(CarpetaDeCatalogos((oRaiz / "suelto" / "quimeral").string()),
            QUIMERAL_CARPETA_LOCALE_INSTALADA);
  EXPECT_EQ(CarpetaDeCatalogos(""), QUIMERAL_CARPETA_LOCALE_INSTALADA);
}

}  // namespace
}  // namespace quimeral
