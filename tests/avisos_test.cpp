// Warnings about a settings file: what each mistake the reader forgives is
// called, on which line, and that describing it changes nothing read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/configuracion.h"
#include "settings/diagnostico.h"
#include "settings/revisor.h"
#include "tests/prueba.h"

namespace quimeral {
namespace {

using namespace std::string_literals;  // "...\0..."s keeps embedded zero bytes
using Lineas = std::vector<std::string>;

// Compares through the member pointers in kClaves, so a key added to that table is covered here
// with no edit. iFueraDeRango is compared on its own, so two readings that differ only in it still
// count as different.
bool Iguales(const Configuracion& a, const Configuracion& b) {
  for (const Clave& o : kClaves) {
    if (a.*o.pCampo != b.*o.pCampo) return false;
  }
  return a.iFueraDeRango == b.iFueraDeRango;
}

// Avisos tells the list of unset keys from other warnings by this prefix alone. It must match the
// message wording and the name "Q.ini" given to Diagnostico there; if either drifts, the list
// turns up in cases that did not ask for it.
constexpr char kFaltan[] = "Q.ini: does not set ";

// The warnings about `sTexto`, read as "Q.ini"; the list of keys never set
// only when asked for. Reading with warnings must give the same settings
// as reading without.
Lineas Avisos(const std::string& sTexto, bool bConFaltantes = false) {
  // The text is read twice into separate settings, first with no Diagnostico, to have something to
  // compare the warned reading against.
  Configuracion oSin;
  LeerConfiguracionDeTexto(sTexto, oSin);
  Configuracion oCon;
  Diagnostico oDiagnostico("Q.ini");
  LeerConfiguracionDeTexto(sTexto, oCon, &oDiagnostico);
  // EXPECT rather than ASSERT: the function returns a value, which a fatal assertion does not
  // allow, and the caller still gets its warnings to compare.
  EXPECT_TRUE(Iguales(oSin, oCon)) << "the warnings changed what was read";
  Lineas oLineas;
  // The filter runs after Diagnostico has cut the list to kTopeAvisos. With more warnings than
  // that, the unset-keys line may already be counted in the closing "... more warnings" line,
  // where this prefix test cannot take it out.
  for (std::string& s : oDiagnostico.Lineas()) {
    if (bConFaltantes || !s.starts_with(kFaltan)) oLineas.push_back(std::move(s));
  }
  return oLineas;
}

// sTexto is a std::string and not a char pointer because some cases hold zero bytes, which would
// end a C string early. sNombre becomes part of the test's name, so it must be unique in the suite
// and made of letters and digits.
struct CasoAviso {
  const char* sNombre;
  std::string sTexto;
  Lineas oEsperadas;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of a dump of the
// object's bytes.
void PrintTo(const CasoAviso& o, std::ostream* os) { *os << o.sNombre; }

class Aviso : public testing::TestWithParam<CasoAviso> {};

// The whole list is compared, so an unexpected extra warning or a changed order fails as surely as
// a missing one.
TEST_P(Aviso, NombraElErrorYSuLinea) {
  EXPECT_EQ(Avisos(GetParam().sTexto), GetParam().oEsperadas);
}

const std::string kLargo(287, ' ');  // with "iXmin = 5;" a piece of 297

INSTANTIATE_TEST_SUITE_P(
    Casos, Aviso,
    testing::Values(
        CasoAviso{"LineasEnBlancoYObservaciones",
                  "; remark\n;\n\n  \t\r\n   ; spaced remark\r\niXmin = 5;   remark\r\n"
                  "iYmin = 1; ; two ; remarks\n",
                  {}},
        CasoAviso{
            "SinPuntoYComa",
            "iXmin = 1;\niXmax = 20\r\n",
            {"Q.ini:2: 'iXmax = 20' has no ';': it sets nothing (every setting ends in ';')"}},
        CasoAviso{"SinIgual", "\n\niXmin;\n", {"Q.ini:3: 'iXmin;' has no '=': it sets nothing"}},
        CasoAviso{"TabuladorEnLaClave",
                  "iTotalAmb\t= 3;\niNada\t= 3;\n",
                  {"Q.ini:1: the key 'iTotalAmb\\t' holds a tab: it is no known key and sets "
                   "nothing; remove the tab to set iTotalAmb",
                   "Q.ini:2: the key 'iNada\\t' holds a tab: it is no known key and sets nothing"}},
        CasoAviso{"ClavesDesconocidas",
                  "iTotaltip = 3;\nITOTALORG = 1;\niTotalOrgX = 1;\niTolVivMn = 1;\n"
                  "iUnknown = 4;\n= 5;\n",
                  {"Q.ini:1: unknown key 'iTotaltip': it sets nothing; did you mean iTotalTip?",
                   "Q.ini:2: unknown key 'ITOTALORG': it sets nothing; did you mean iTotalOrg?",
                   "Q.ini:3: unknown key 'iTotalOrgX': it sets nothing; did you mean iTotalOrg?",
                   "Q.ini:4: unknown key 'iTolVivMn': it sets nothing; did you mean iTolVivoMin?",
                   "Q.ini:5: unknown key 'iUnknown': it sets nothing",
                   "Q.ini:6: the key is missing before '=': it sets nothing"}},
        CasoAviso{"Valores",
                  "iXmin = abc;\niYmin = 12ab;\niXmax =;\niYmax = 99999999999;\n"
                  "iProbN = 4;; iProbX = 5;\niProbY=5;iProbP=6;\niTotalAmb = 1\r;\n",
                  {"Q.ini:1: iXmin = 'abc' is not a number: iXmin is 0",
                   "Q.ini:2: iYmin = '12ab': 12 is read and 'ab' is ignored",
                   "Q.ini:3: iXmax = '' is not a number: iXmax is 0",
                   "Q.ini:5: only the line's first assignment is read: 'iProbX=5' sets nothing",
                   "Q.ini:6: only the line's first assignment is read: 'iProbP=6' sets nothing"}},
        CasoAviso{"ClaveRepetida",
                  "iXmin = 1;\niXmin = 2;\niYmin = 1;\niXmin = 3;\n"
                  "iYmax=1;\niYmax=1;\niYmax=1;\niYmax=1;\niYmax=1;\niYmax=1;\niYmax=1;\n",
                  {"Q.ini:4: iXmin is also set on lines 1 and 2: this line's value holds, the last",
                   "Q.ini:11: iYmax is also set on lines 5, 6, 7, 8 and 2 more: this line's value "
                   "holds, the last"}},
        CasoAviso{
            "MarcaUtf8",
            "\xEF\xBB\xBFiXmin = 1;\n",
            {"Q.ini: starts with the UTF-8 byte-order mark (EF BB BF), which sticks to the first "
             "line; save the file without it",
             "Q.ini:1: unknown key '\\xEF\\xBB\\xBFiXmin': it sets nothing; did you mean iXmin?"}},
        CasoAviso{"MarcaUtf8AntesDeUnaObservacion",
                  "\xEF\xBB\xBF; remark\n",
                  {"Q.ini: starts with the UTF-8 byte-order mark (EF BB BF), which sticks to the "
                   "first line; save the file without it"}},
        CasoAviso{"Utf16ConMarca",
                  "\xFF\xFEi\0X\0m\0i\0n\0=\0\x31\0;\0\n\0i\0Y\0\n\0"s,
                  {"Q.ini: starts with the UTF-16 byte-order mark: no line can be read; save the "
                   "file as ASCII or UTF-8 text"}},
        CasoAviso{"Utf16SinMarca",
                  "i\0X\0m\0i\0n\0=\0\x31\0;\0\n\0"s,
                  {"Q.ini: 9 of its first 18 bytes are zero, as in UTF-16 text: no line can be "
                   "read; save the file as ASCII or UTF-8 text"}},
        CasoAviso{"SoloRetornos",
                  "iXmin = 1;\riYmin = 2;\r",
                  {"Q.ini: its lines end in CR without LF (2 times), and only LF ends a line: "
                   "those lines are read together, as one; use LF or CR LF line ends"}},
        // Line numbers count line feeds, not pieces.
        CasoAviso{"LineaLarga",
                  std::string(300, ' ') + "iXmin = 1;\n" + kLargo + "iXmin = 5;\n" + "x\n",
                  {"Q.ini:1: has more than 297 characters: it is read in pieces of 297, each as a "
                   "line of its own",
                   "Q.ini:2: iXmin is also set on line 1: this line's value holds, the last",
                   "Q.ini:3: 'x' has no ';': it sets nothing (every setting ends in ';')"}},
        CasoAviso{"LineaDe297YRetornoNoEsLarga", kLargo + "iXmin = 5;\r\n", {}},
        CasoAviso{"ByteCero",
                  "iXmin = 7;\0iYmin = 8;\niYmax = 9;\0  \n"s,
                  {"Q.ini:1: holds a zero byte: what follows it is not read, 'iYmin = 8;'"}}),
    [](const testing::TestParamInfo<CasoAviso>& i) { return std::string(i.param.sNombre); });

TEST(Avisos, ClavesQueNuncaSeAsignan) {
  // Empty text sets nothing, so the message names the whole table. Adding, removing or reordering
  // keys means changing this text and the counts of 22 below.
  EXPECT_EQ(Avisos("", true),
            Lineas{"Q.ini: does not set 22 of the 22 keys, which are 0: iXmin, iYmin, iXmax, "
                   "iYmax, iTotalAmb, iTotalTip, iTotalMat, iTotalEsp, iTotalOrg, iLongExprAmb, "
                   "iProbN, iProbX, iProbY, iProbP, iLongExprTip, iTipProbN, iTipProbX, iTipProbP, "
                   "iTipMatEsp, iMaxMatTip, iTolVivoMin, iTolVivoMax"});
  std::string sCasiTodas;
  for (const Clave& o : kClaves) {
    if (o.sNombre != "iTotalEsp" && o.sNombre != "iTolVivoMax") {
      sCasiTodas += std::string(o.sNombre) + " = 1;\n";
    }
  }
  // An out-of-range value and a value that is no number still set the key.
  sCasiTodas += "iTotalEsp = 99999999999;\n";
  EXPECT_EQ(Avisos(sCasiTodas, true),
            Lineas{"Q.ini: does not set 1 of the 22 keys, which are 0: iTolVivoMax"});
  // With all 22 keys set, the unset-keys warning is not given at all, even though it is asked for.
  EXPECT_EQ(Avisos(sCasiTodas + "iTolVivoMax = x;\n", true),
            Lineas{"Q.ini:22: iTolVivoMax = 'x' is not a number: iTolVivoMax is 0"});
}

TEST(Avisos, UnaPantallaComoMucho) {
  std::string sTexto;
  for (int i = 0; i < 30; ++i) sTexto += "x\n";
  const Lineas oLineas = Avisos(sTexto, true);
  // Fatal on purpose, since the checks below index up to kTopeAvisos. The 30 bad lines and the
  // unset-keys warning make 31; 20 are shown and the other 11 are folded into one last line.
  ASSERT_EQ(oLineas.size(), kTopeAvisos + 1);
  EXPECT_EQ(oLineas[0], "Q.ini:1: 'x' has no ';': it sets nothing (every setting ends in ';')");
  EXPECT_EQ(oLineas[kTopeAvisos - 1],
            "Q.ini:20: 'x' has no ';': it sets nothing (every setting ends in ';')");
  // Ten lines and the keys never set.
  EXPECT_EQ(oLineas[kTopeAvisos], "... and 11 more warnings");
}

// The file's own warnings first, then by line whatever order they were
// given in, then the closing ones; a late warning about an early line
// takes the place of a later one when the screen is full.
TEST(Diagnostico, OrdenYTope) {
  Diagnostico d("a.ini");
  d.EnLinea(7, "siete");
  d.EnArchivo("al final", true);
  d.EnLinea(3, "tres");
  d.EnArchivo("primero");
  d.EnLinea(3, "tres otra vez");
  EXPECT_EQ(d.Lineas(), (Lineas{"a.ini: primero", "a.ini:3: tres", "a.ini:3: tres otra vez",
                                "a.ini:7: siete", "a.ini: al final"}));

  Diagnostico e("b.ini");
  for (int i = 0; i < 25; ++i) e.EnLinea(100 + i, "x");
  e.EnArchivo("fin", true);
  e.EnLinea(1, "uno");
  const Lineas oLineas = e.Lineas();
  ASSERT_EQ(oLineas.size(), kTopeAvisos + 1);
  EXPECT_EQ(oLineas.front(), "b.ini:1: uno");
  EXPECT_EQ(oLineas[kTopeAvisos - 1], "b.ini:118: x");
  EXPECT_EQ(oLineas.back(), "... and 7 more warnings");
}

TEST(Diagnostico, CitarEscapaYCorta) {
  EXPECT_EQ(Citar("a b"), "'a b'");
  // Tab and carriage return have short escapes, while line feed and other unprintable bytes go out
  // in hex. The backslash is escaped too, so a quoted backslash cannot be mistaken for the start
  // of an escape.
  EXPECT_EQ(Citar("\t\r\n\x01\x7F\xFF\\"s), "'\\t\\r\\x0A\\x01\\x7F\\xFF\\x5C'");
  // Without the s suffix the literal would convert to an empty string and the zero byte would
  // never reach Citar.
  EXPECT_EQ(Citar("\0"s), "'\\x00'");
  // Text of exactly kLargoMostrado characters is quoted whole; one more and the excess is replaced
  // by "..." inside the closing quote.
  const std::string sY(kLargoMostrado, 'y');
  std::string sCitado = "'";
  sCitado += sY;
  EXPECT_EQ(Citar(sY), sCitado + "'");
  EXPECT_EQ(Citar(sY + "z"), sCitado + "...'");
}

TEST(Revisor, ClaveParecida) {
  struct Caso {
    const char* sClave;
    const char* sParecida;  // nullptr: none
  };
  // Differences in case alone do not rule a key out: ITOTALTIP is matched. Two extra letters are
  // still accepted (iLongExprAmbXY) and three are not. iProb is one letter short of four keys and
  // gets iProbN, the first of them in the order the unset-keys warning lists them.
  const Caso kCasos[] = {
      {"iTotaltip", "iTotalTip"},
      {"ITOTALTIP", "iTotalTip"},
      {"iXmn", "iXmin"},
      {"iXminn", "iXmin"},
      {"xmin", "iXmin"},
      {"iTipMatEs", "iTipMatEsp"},
      {"iProb", "iProbN"},
      {"iLongExprAmbXY", "iLongExprAmb"},
      {"iLongExprAmbXYZ", nullptr},
      {"iUnknown", nullptr},
      {"", nullptr},
      {"iX", nullptr},
      {"iTotal", nullptr},
  };
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.sClave);
    // The result is an index into kClaves, or -1 when no key is close enough.
    const int k = ClaveParecida(c.sClave);
    if (c.sParecida == nullptr) {
      EXPECT_EQ(k, -1);
    } else {
      // Must be fatal: -1 cast to std::size_t would index far outside kClaves.
      ASSERT_GE(k, 0);
      EXPECT_EQ(kClaves[static_cast<std::size_t>(k)].sNombre, c.sParecida);
    }
  }
}

TEST(ArchivoConAvisos, LosMismosQueElTexto) {
  const std::string sTexto = "iXmin = 1;\niTotaltip = 2;\niXmin = 3\n";
  const prueba::DirectorioTemporal oCarpeta;
  Configuracion c;
  // The name has to be the one Avisos uses, as it starts every warning and the two lists are
  // compared whole.
  Diagnostico d("Q.ini");
  ASSERT_EQ(LeerArchivoConfiguracion(oCarpeta.Escribir("Q.ini", sTexto).c_str(), c, &d),
            Lectura::kLeido);
  EXPECT_EQ(d.Lineas(), Avisos(sTexto, true));
  EXPECT_EQ(d.sCausa, "");
  EXPECT_EQ(DescribirLectura(Lectura::kLeido, &d), "");
}

TEST(ArchivoConAvisos, LaCausaDelSistema) {
  const prueba::DirectorioTemporal oCarpeta;
  struct Caso {
    std::filesystem::path oRuta;
    Lectura eLectura;
    int iError;
    const char* sMotivo;
  };
  // A directory can be opened for reading on Linux and fails only at the read, with EISDIR, which
  // makes it a handy way to reach kErrorDeLectura apart from kNoAbierto.
  const Caso kCasos[] = {
      {oCarpeta.Ruta() / "falta.ini", Lectura::kNoAbierto, ENOENT, "cannot be opened: "},
      {oCarpeta.Ruta(), Lectura::kErrorDeLectura, EISDIR, "cannot be read: "},
  };
  for (const Caso& o : kCasos) {
    SCOPED_TRACE(o.oRuta.string());
    Configuracion c;
    // A value other than the default 0, so that a failed reading that reset the settings would
    // show.
    c.iXmin = 4;
    Diagnostico d("Q.ini");
    EXPECT_EQ(LeerArchivoConfiguracion(o.oRuta.c_str(), c, &d), o.eLectura);
    EXPECT_EQ(c.iXmin, 4);
    EXPECT_EQ(d.sCausa, std::strerror(o.iError));
    EXPECT_EQ(DescribirLectura(o.eLectura, &d), o.sMotivo + d.sCausa);
    // A failed reading gives its reason through sCausa only; not even the unset keys are listed.
    EXPECT_EQ(d.Lineas(), Lineas{});
  }
}

// Past the limit the file is refused unread, whatever it holds; at the
// limit it is read.
TEST(ArchivoConAvisos, TopeDeTamano) {
  const prueba::DirectorioTemporal oCarpeta;
  const std::string sAjuste = "iXmin = 5;\n";
  // The setting takes 11 bytes and line feeds fill the rest, so the file is exactly kTopeArchivo
  // bytes long.
  const std::string sAlTope = sAjuste + std::string(kTopeArchivo - sAjuste.size(), '\n');
  Configuracion c;
  EXPECT_EQ(LeerArchivoConfiguracion(oCarpeta.Escribir("justo.ini", sAlTope).c_str(), c),
            Lectura::kLeido);
  EXPECT_EQ(c.iXmin, 5);

  // The first file is one byte past the limit. /dev/zero never ends and reports a size of 0, so
  // the limit cannot rest on the reported size alone; without a bound on the bytes read, this case
  // would not finish.
  for (const std::string& sRuta :
       {oCarpeta.Escribir("grande.ini", sAlTope + "\n"), std::string("/dev/zero")}) {
    SCOPED_TRACE(sRuta);
    Configuracion d;
    Diagnostico oDiagnostico("Q.ini");
    EXPECT_EQ(LeerArchivoConfiguracion(sRuta.c_str(), d, &oDiagnostico), Lectura::kDemasiadoGrande);
    // The large file begins with a valid iXmin = 5, so equality with the defaults shows that no
    // part of it was applied.
    EXPECT_TRUE(Iguales(d, Configuracion{}));
    EXPECT_EQ(oDiagnostico.Lineas(), Lineas{});
  }
  EXPECT_EQ(DescribirLectura(Lectura::kDemasiadoGrande),
            "the file is past the limit of 16 MiB (16777216 bytes): it is not read");
}

}  // namespace
}  // namespace quimeral
