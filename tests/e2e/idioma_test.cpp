// The lab's messages in the reader's language: the same failing commands
// under an English (or C) locale and a Spanish one, and the bytes that are
// the same in every language.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

namespace fs = std::filesystem;

struct Orden {
  const char* sNombre;
  std::vector<std::string> oArgumentos;  // the settings file is E.ini, the shipped example
  // The same under each locale: 0 when the command goes through, with or without a warning, 2 when
  // the options or settings are refused, 3 when the world does not fit in memory and 4 when
  // standard output cannot be written.
  int iEstado;
  const char* sIngles;   // in standard error, in English
  const char* sEspanol;  // the same, in Spanish
  // Last and with a default, so that an order names it only when standard output must go somewhere
  // other than a pipe.
  Destino eDestino = Destino::kTubo;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Orden;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const Orden& o, std::ostream* os) { *os << o.sNombre; }

class EnDosIdiomas : public testing::TestWithParam<Orden> {
 protected:
  // Hides the free function of the same name inside the fixture, hence the qualified e2e::Correr
  // below. Both files are written again before each run, so that no run depends on what an earlier
  // one left in the folder.
  Proceso Correr(const std::vector<std::string>& oEntorno) const {
    oDirectorio_.Escribir("E.ini", LeerArchivo(fs::path(QUIMERAL_EJEMPLOS) / "Quimeral.ini"));
    // A single line with a misspelt key, which is why the expected warning points at R.ini:1.
    oDirectorio_.Escribir("R.ini", "iTotalOrgx = 3;\n");
    Ejecucion e;
    e.oDirectorio = oDirectorio_.Ruta();
    e.oArgumentos = GetParam().oArgumentos;
    e.eDestino = GetParam().eDestino;
    e.oEntorno = oEntorno;
    return e2e::Correr(e);
  }
  // GoogleTest builds a new fixture for each order, so orders do not share a folder; the five runs
  // of one order do.
  DirectorioTemporal oDirectorio_;
};

TEST_P(EnDosIdiomas, ElMismoErrorEnCadaUno) {
  const Orden& o = GetParam();
  // Spanish asked for through LANGUAGE while LANG names a locale that is not plain C.
  // QUIMERAL_LOCPATH must be a string literal, as it is joined to "LOCPATH=" at compile time.
  std::vector<std::string> oEspanolPorLanguage = {"LANG=C.UTF-8", "LANGUAGE=es",
                                                  "LOCPATH=" QUIMERAL_LOCPATH};
  // The first entry spells out its vector so that the tuple type can be deduced; the braced
  // entries after it are converted to that type. Each entry holds an environment, the text that
  // must appear and the text that must not.
  for (const auto& [oEntorno, sEsperado, sOtro] :
       {std::tuple{std::vector<std::string>{}, o.sIngles, o.sEspanol},
        {{"LANG=C"}, o.sIngles, o.sEspanol},
        // C ignores LANGUAGE, as GNU programs do.
        {{"LANG=C", "LANGUAGE=es"}, o.sIngles, o.sEspanol},
        {kEnEspanol, o.sEspanol, o.sIngles},
        {oEspanolPorLanguage, o.sEspanol, o.sIngles}}) {
    const Proceso r = Correr(oEntorno);
    // Labels a failure with the first variable only, so both environments that begin with LANG=C
    // show the same label.
    const std::string sEn = oEntorno.empty() ? "no locale" : oEntorno[0];
    EXPECT_EQ(r.iEstado, o.iEstado) << sEn;
    EXPECT_NE(r.sErrores.find(sEsperado), std::string::npos) << sEn << ": " << r.sErrores;
    EXPECT_EQ(r.sErrores.find(sOtro), std::string::npos) << sEn << ": " << r.sErrores;
  }
}

// The texts stop where the output begins to depend on the machine or the moment: the amounts of
// memory, the system's reason for a failed write, what follows the progress percentage. What is
// left must still differ between the languages, since each text is also searched for in the other
// language's run. The names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ordenes, EnDosIdiomas,
    testing::Values(
        Orden{"AvisoDelArchivo",
              {"--check", "R.ini"},
              0,
              "quimeral: warning: R.ini:1: unknown key 'iTotalOrgx': it sets nothing; did you "
              "mean iTotalOrg?\n",
              "quimeral: aviso: R.ini:1: clave desconocida 'iTotalOrgx': no asigna nada; quiza "
              "quiso decir iTotalOrg\n"},
        Orden{"ReglaRota",
              {"--check", "--set", "iProbP=500", "E.ini"},
              2,
              "iProbP = 500, must be between 0 and 99 when iTotalAmb = 10 is not 0\n",
              "iProbP = 500, debe estar entre 0 y 99 con iTotalAmb = 10 distinto de 0\n"},
        Orden{"NivelesDeMorris",
              {"--morris", "2", "--levels", "3", "--vary", "iTotalOrg=1:5", "--print-design",
               "E.ini"},
              2,
              "Morris levels must be an even number from 2 to 65536 (the jump is half the "
              "levels), not 3\n",
              "los niveles de Morris deben ser un numero par de 2 a 65536 (el salto es la mitad "
              "de los niveles), no 3\n"},
        Orden{"EjeLogaritmico",
              {"--seed", "1", "--vary", "iTotalOrg=0:2", "--log-x", "--plot", "p.svg", "E.ini"},
              2,
              "--log-x: iTotalOrg = 0 at point 0; a logarithmic axis needs values above 0\n",
              "--log-x: iTotalOrg = 0 en el punto 0; un eje logaritmico necesita valores mayores "
              "que 0\n"},
        Orden{"SalidaQueNoEsUnArchivo",
              {"-q", "--fates", ".", "E.ini"},
              2,
              "quimeral: --fates .: is a folder, not a file to write to\n",
              "quimeral: --fates .: es una carpeta, no un archivo donde escribir\n"},
        Orden{"MundoQueNoCabe",
              {"--check", "--set", "iTotalOrg=2000000000", "--set", "iTotalMat=2000000000", "--set",
               "iTotalAmb=2000000000", "--set", "iTotalTip=2000000000", "E.ini"},
              3,
              " MB of memory and the machine has ",
              " MB de memoria y la maquina tiene libres "},
        Orden{"SalidaEstandarLlena",
              {"-s", "1", "-n", "2", "E.ini"},
              4,
              "quimeral: output error: could not write to standard output: ",
              "quimeral: error de salida: no se pudo escribir en la salida estandar: ",
              Destino::kLleno},
        // The options' own words, and the usage line that follows them.
        Orden{"ClaveDeSet",
              {"--set", "iTotalOrgx=3", "E.ini"},
              2,
              "quimeral: --set iTotalOrgx=3: no key 'iTotalOrgx'; did you mean iTotalOrg?\n"
              "Usage: quimeral [OPTION]... [SETTINGS_FILE]\nTry 'quimeral --help' for more.\n",
              "quimeral: --set iTotalOrgx=3: la clave 'iTotalOrgx' no existe; quiza quiso decir "
              "iTotalOrg\nUso: quimeral [OPTION]... [SETTINGS_FILE]\nPruebe 'quimeral --help' "
              "para saber mas.\n"},
        Orden{"ValorQueFalta",
              {"E.ini", "--seed"},
              2,
              "quimeral: --seed needs a value, N\n",
              "quimeral: --seed necesita un valor, N\n"},
        Orden{"Excluyentes",
              {"--check", "--print-settings", "E.ini"},
              2,
              "quimeral: --check and --print-settings exclude each other\n",
              "quimeral: --check y --print-settings se excluyen\n"},
        Orden{"AjustesRechazados",
              {"--print-settings", "--set", "iProbP=500", "E.ini"},
              2,
              "quimeral: settings refused (E.ini): iProbP = 500",
              "quimeral: configuracion rechazada (E.ini): iProbP = 500"},
        Orden{"AvisoDeLaRevision",
              {"--check", "-n", "3", "E.ini"},
              0,
              "quimeral: warning: --check builds no world: -n 3 is not taken into account\n",
              "quimeral: aviso: --check no construye el mundo: no se tiene en cuenta -n 3\n"},
        Orden{"Avance",
              {"--seed", "1", "--replicates", "2", "--progress", "E.ini"},
              0,
              "quimeral: runs 2/2 (100.0%), ",
              "quimeral: corridas 2/2 (100.0%), "}),
    [](const testing::TestParamInfo<Orden>& i) { return std::string(i.param.sNombre); });

// --check's verdict on standard output is lab text too.
TEST(Idioma, LaRevisionDiceSuVeredictoEnElIdioma) {
  for (const auto& [oEntorno, sVeredicto] :
       {std::pair{std::vector<std::string>{}, "E.ini: settings are valid\n"},
        std::pair{kEnEspanol, "E.ini: configuracion valida\n"}}) {
    DirectorioTemporal d;
    d.Escribir("E.ini", LeerArchivo(fs::path(QUIMERAL_EJEMPLOS) / "Quimeral.ini"));
    Ejecucion e;
    e.oDirectorio = d.Ruta();
    e.oArgumentos = {"--check", "E.ini"};
    e.oEntorno = oEntorno;
    const Proceso r = e2e::Correr(e);
    EXPECT_EQ(r.iEstado, 0) << r.sErrores;
    // Equality rather than a search: the verdict must be the whole of standard output, with no
    // banner before it.
    EXPECT_EQ(r.sSalida, sVeredicto);
  }
}

// A picture's words follow the language; the files of rows, the output and
// the file the picture names do not.
TEST(Idioma, LasLaminasHablanElIdiomaYLosArchivosNo) {
  struct Corrida {
    std::string sMapa, sDestinos, sSalida;
  };
  const auto Correr = [](const std::vector<std::string>& oEntorno) {
    DirectorioTemporal d;
    d.Escribir("E.ini", LeerArchivo(fs::path(QUIMERAL_EJEMPLOS) / "Quimeral.ini"));
    Ejecucion e;
    e.oDirectorio = d.Ruta();
    // The fixed seed makes both runs the same world, so a difference between them can come only
    // from the environment.
    e.oArgumentos = {"--seed", "3", "-n", "4", "--map", "m.svg", "--fates", "f.csv", "E.ini"};
    e.oEntorno = oEntorno;
    const Proceso r = e2e::Correr(e);
    EXPECT_EQ(r.iEstado, 0) << r.sErrores;
    // The files are read into strings here because the folder is local to the lambda and does not
    // outlive the call.
    return Corrida{LeerArchivo(d.Ruta() / "m.svg"), LeerArchivo(d.Ruta() / "f.csv"), r.sSalida};
  };
  const Corrida oIngles = Correr({});
  const Corrida oEspanol = Correr(kEnEspanol);
  // The angle brackets tie the match to the whole text of an SVG element, so a title with extra
  // words around it would not match.
  EXPECT_NE(oIngles.sMapa.find(">Map of E.ini, seed 3<"), std::string::npos);
  EXPECT_NE(oEspanol.sMapa.find(">Mapa de E.ini, semilla 3<"), std::string::npos);
  EXPECT_NE(oEspanol.sMapa.find(">Ambientes<"), std::string::npos);
  EXPECT_EQ(oEspanol.sMapa.find(">Map of"), std::string::npos);
  // Numbers are written as in C whatever the language: "1 px = 0.18".
  const std::size_t iEscala = oEspanol.sMapa.find("1 px = ");
  // Must stop the test: npos + 7 wraps round to 6, and substr would then quietly read from near
  // the start of the picture.
  ASSERT_NE(iEscala, std::string::npos);
  // "1 px = " is 7 characters long, so this begins at the number's first digit. Six characters are
  // taken whatever the number's length: for 0.18 that is the number and the two characters after
  // it.
  const std::string sNumero = oEspanol.sMapa.substr(iEscala + 7, 6);
  // A number formatted under the Spanish locale would have a decimal comma here.
  EXPECT_EQ(sNumero.find(','), std::string::npos) << sNumero;
  EXPECT_EQ(sNumero, oIngles.sMapa.substr(oIngles.sMapa.find("1 px = ") + 7, 6));
  EXPECT_EQ(oIngles.sDestinos, oEspanol.sDestinos);
  EXPECT_EQ(oIngles.sSalida, oEspanol.sSalida);
}

// With no settings file the program prints its fixed line, 0xF3 byte and
// all, in every language; only what it says on standard error follows it.
TEST(Idioma, ElArchivoQueFaltaSeDiceIgualEnLaSalida) {
  // The folder is left empty and no arguments are given, so the program looks for Quimeral.ini,
  // its default name, and does not find it.
  const auto Correr = [](const std::vector<std::string>& oEntorno) {
    DirectorioTemporal d;
    Ejecucion e;
    e.oDirectorio = d.Ruta();
    e.oEntorno = oEntorno;
    return e2e::Correr(e);
  };
  const Proceso oIngles = Correr({});
  const Proceso oEspanol = Correr(kEnEspanol);
  EXPECT_EQ(oIngles.iEstado, 1);
  EXPECT_EQ(oEspanol.iEstado, 1);
  // SinPresentacion gives an optional, and an empty one never equals a string, so output without
  // the banner fails here too. The \xF3 escape ends at the n, which is not a hexadecimal digit; a
  // letter from a to f in its place would be read as part of the escape.
  EXPECT_EQ(
      SinPresentacion(oEspanol.sSalida),
      "Error al tratar de abrir archivo de inicializaci\xF3n Quimeral.ini\n\n\nSobreviven: \n");
  // Compares the untouched output, so the banner must also be the same in both languages.
  EXPECT_EQ(oIngles.sSalida, oEspanol.sSalida);
  EXPECT_EQ(oIngles.sErrores,
            "quimeral: Quimeral.ini: cannot be opened: No such file or directory\n");
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // system's own reason follows the colon, and its wording is left open in Spanish.
  EXPECT_EQ(oEspanol.sErrores.rfind("quimeral: Quimeral.ini: no se puede abrir: ", 0), 0)
      << oEspanol.sErrores;
}

}  // namespace
}  // namespace quimeral::e2e
