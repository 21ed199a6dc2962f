/*
 * Feeds settings text to the reader, from memory and from files, and compares the resulting
 * Configuracion with one built by hand. Most checks start from Previa, which gives each key a
 * distinct value, apply the expected changes to a second copy and compare the two through
 * Describir, so a field wrongly written shows as well as one wrongly skipped. The text cases fix
 * how a line is cleaned, cut into pieces, matched to a key and converted, and the range cases fix
 * the clamped value together with its bit in iFueraDeRango. The file cases then require the same
 * outcome from disk, plus the result codes for a missing file and for a folder.
 */
#include "settings/configuracion.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/prueba.h"

namespace quimeral {
namespace {

using namespace std::string_literals;  // "...\0..."s keeps embedded zero bytes

// The two ends of the 32-bit range are also the values that an out-of-range number is expected to
// be clamped to.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Every field by its own name, so a failed comparison shows which one differs.
std::string Describir(const Configuracion& c) {
  std::string s;
  // Widening to 64 bits lets the one helper print both the signed settings and the unsigned mask
  // of range marks without changing a value.
  const auto Campo = [&s](const char* sNombre, std::int64_t v) {
    s += sNombre;
    s += '=';
    s += std::to_string(v);
    s += '\n';
  };
  Campo("iXmin", c.iXmin);
  Campo("iYmin", c.iYmin);
  Campo("iXmax", c.iXmax);
  Campo("iYmax", c.iYmax);
  Campo("iTotalAmb", c.iTotalAmb);
  Campo("iTotalTip", c.iTotalTip);
  Campo("iTotalMat", c.iTotalMat);
  Campo("iTotalEsp", c.iTotalEsp);
  Campo("iTotalOrg", c.iTotalOrg);
  Campo("iLongExprAmb", c.iLongExprAmb);
  Campo("iProbN", c.iProbN);
  Campo("iProbX", c.iProbX);
  Campo("iProbY", c.iProbY);
  Campo("iProbP", c.iProbP);
  Campo("iLongExprTip", c.iLongExprTip);
  Campo("iTipProbN", c.iTipProbN);
  Campo("iTipProbX", c.iTipProbX);
  Campo("iTipProbP", c.iTipProbP);
  Campo("iTipMatEsp", c.iTipMatEsp);
  Campo("iMaxMatTip", c.iMaxMatTip);
  Campo("iTolVivoMin", c.iTolVivoMin);
  Campo("iTolVivoMax", c.iTolVivoMax);
  // The mask is part of the text, so each comparison through Describir also catches a range mark
  // that was set or cleared by mistake.
  Campo("iFueraDeRango", c.iFueraDeRango);
  return s;
}

// Settings whose every field holds a value of its own, so that any field the
// reader writes, or fails to leave alone, shows.
Configuracion Previa() {
  Configuracion c;
  // The 22 fields get 101 to 122 in the order of the list below. None of these is 0, so a key that
  // was reset to 0 cannot pass for one left alone. A new setting has to be added both here and in
  // Describir, or the tests won't notice changes to it.
  std::int32_t v = 101;
  for (std::int32_t* p :
       {&c.iXmin,      &c.iYmin,      &c.iXmax,        &c.iYmax,        &c.iTotalAmb, &c.iTotalTip,
        &c.iTotalMat,  &c.iTotalEsp,  &c.iTotalOrg,    &c.iLongExprAmb, &c.iProbN,    &c.iProbX,
        &c.iProbY,     &c.iProbP,     &c.iLongExprTip, &c.iTipProbN,    &c.iTipProbX, &c.iTipProbP,
        &c.iTipMatEsp, &c.iMaxMatTip, &c.iTolVivoMin,  &c.iTolVivoMax}) {
    *p = v++;
  }
  // iFueraDeRango is not in the list and keeps its initial value. The range tests count on that
  // being 0, since they expect no marks beyond those their text causes.
  return c;
}

// The settings are taken by value and the default argument is evaluated anew at each call, so no
// test sees what an earlier one read.
Configuracion LeerTexto(const std::string& sTexto, Configuracion c = Previa()) {
  LeerConfiguracionDeTexto(sTexto, c);
  return c;
}

TEST(Configuracion, CadaClaveLlenaSuCampo) {
  // Starts from plain settings instead of Previa. Every key gets a different number, so two keys
  // wired to each other's fields would fail.
  const Configuracion c = LeerTexto(
      "iXmin = 1;\niYmin = 2;\niXmax = 3;\niYmax = 4;\niTotalAmb = 5;\niTotalTip = 6;\n"
      "iTotalMat = 7;\niTotalEsp = 8;\niTotalOrg = 9;\niLongExprAmb = 10;\niProbN = 11;\n"
      "iProbX = 12;\niProbY = 13;\niProbP = 14;\niLongExprTip = 15;\niTipProbN = 16;\n"
      "iTipProbX = 17;\niTipProbP = 18;\niTipMatEsp = 19;\niMaxMatTip = 20;\n"
      "iTolVivoMin = -21;\niTolVivoMax = 22;\n",
      Configuracion{});
  EXPECT_EQ(c.iXmin, 1);
  EXPECT_EQ(c.iYmin, 2);
  EXPECT_EQ(c.iXmax, 3);
  EXPECT_EQ(c.iYmax, 4);
  EXPECT_EQ(c.iTotalAmb, 5);
  EXPECT_EQ(c.iTotalTip, 6);
  EXPECT_EQ(c.iTotalMat, 7);
  EXPECT_EQ(c.iTotalEsp, 8);
  EXPECT_EQ(c.iTotalOrg, 9);
  EXPECT_EQ(c.iLongExprAmb, 10);
  EXPECT_EQ(c.iProbN, 11);
  EXPECT_EQ(c.iProbX, 12);
  EXPECT_EQ(c.iProbY, 13);
  EXPECT_EQ(c.iProbP, 14);
  EXPECT_EQ(c.iLongExprTip, 15);
  EXPECT_EQ(c.iTipProbN, 16);
  EXPECT_EQ(c.iTipProbX, 17);
  EXPECT_EQ(c.iTipProbP, 18);
  EXPECT_EQ(c.iTipMatEsp, 19);
  EXPECT_EQ(c.iMaxMatTip, 20);
  EXPECT_EQ(c.iTolVivoMin, -21);
  EXPECT_EQ(c.iTolVivoMax, 22);
  EXPECT_EQ(c.iFueraDeRango, 0U);
}

// The cleaning works in place: with a ";" in the line it drops what follows the last one, removes
// the spaces and returns 1. Without one it returns 0 and leaves the line as it was, spaces
// included.
TEST(Configuracion, LimpiarLineaCortaTrasElUltimoPuntoYComaYQuitaEspacios) {
  struct Caso {
    const char* sLeida;
    int iResultado;
    const char* sLimpia;
  };
  // In the first case the last ";" comes before " remark", so the remark goes and " i X = 1 000 ;"
  // closes up to "iX=1000;". Only the space character is removed: the third case keeps its tabs
  // and the carriage return before the ";", and loses just the "\r\n" after it.
  const Caso kCasos[] = {
      {" i X = 1 000 ; remark\n", 1, "iX=1000;"},
      {"a = 1; b = 2; c\r\n", 1, "a=1;b=2;"},
      {"\tk\t= 3\r;\r\n", 1, "\tk\t=3\r;"},
      {";", 1, ";"},
      {" no semicolon here \n", 0, " no semicolon here \n"},
      {"", 0, ""},
  };
  for (const Caso& oCaso : kCasos) {
    SCOPED_TRACE(oCaso.sLeida);
    // The cleaning writes into its argument, so each literal is copied to a writable buffer of the
    // length the reader uses.
    char sLinea[kLargoLectura];
    std::strcpy(sLinea, oCaso.sLeida);
    EXPECT_EQ(LimpiarLinea(sLinea), oCaso.iResultado);
    EXPECT_STREQ(sLinea, oCaso.sLimpia);
  }
}

// The text is a std::string and not a C string because some cases hold zero bytes that must reach
// the reader.
struct CasoLectura {
  const char* sNombre;
  std::string sTexto;
  std::function<void(Configuracion&)> Cambios;  // what the text must change; nothing when empty
};

// GoogleTest finds this overload by argument-dependent lookup and names the case in its messages;
// otherwise it would fall back to dumping the object's bytes.
void PrintTo(const CasoLectura& oCaso, std::ostream* os) { *os << oCaso.sNombre; }

class LecturaDeTexto : public testing::TestWithParam<CasoLectura> {};

TEST_P(LecturaDeTexto, CambiaJustoLoEsperado) {
  const CasoLectura& oCaso = GetParam();
  Configuracion oEsperada = Previa();
  // A case given nullptr holds an empty std::function, and calling that would throw. Such cases
  // expect the settings to come out untouched.
  if (oCaso.Cambios) oCaso.Cambios(oEsperada);
  EXPECT_EQ(Describir(LeerTexto(oCaso.sTexto)), Describir(oEsperada));
}

// Exactly one full piece with no ";" in it, so whatever follows starts a piece of its own.
const std::string k297Espacios(297, ' ');

// The paddings are counted against the 297-character piece. With 296 spaces the first piece takes
// the "i" of "iYmin" and the next begins "Ymin = 6;", which matches no key. With 594 letters, two
// whole pieces are skipped and the third starts right at "iYmin = 6;". Changing the length of a
// key or value in these texts moves the cuts and may make a case test something else.
INSTANTIATE_TEST_SUITE_P(
    Casos, LecturaDeTexto,
    testing::Values(
        CasoLectura{"Simple", "iXmin = 5;\n", [](Configuracion& c) { c.iXmin = 5; }},
        CasoLectura{"SinPuntoYComaSeSalta", "iXmin = 5\n", nullptr},
        CasoLectura{"EmpiezaConPuntoYComa", ";iXmin = 5;\n", nullptr},
        CasoLectura{"ObservacionTrasElUltimoPuntoYComa", "iXmin = 5; iYmin = 6\n",
                    [](Configuracion& c) { c.iXmin = 5; }},
        CasoLectura{"EspaciosDentroDeClaveYValor", "  i X m i n  =  1 000 ;  \n",
                    [](Configuracion& c) { c.iXmin = 1000; }},
        CasoLectura{"EspacioEntreSignoYCifras", "iXmin = - 7;\n",
                    [](Configuracion& c) { c.iXmin = -7; }},
        CasoLectura{"TabuladorAntesDelIgualClaveDesconocida", "iXmin\t= 5;\n", nullptr},
        CasoLectura{"TabuladorDespuesDelIgualSeSalta", "iXmin =\t5;\n",
                    [](Configuracion& c) { c.iXmin = 5; }},
        CasoLectura{"TabuladorYSigno", "iXmin =\t-5;\n", [](Configuracion& c) { c.iXmin = -5; }},
        CasoLectura{"MinusculasNoCoinciden", "ixmin = 5;\n", nullptr},
        CasoLectura{"MayusculasNoCoinciden", "IXMIN = 5;\n", nullptr},
        CasoLectura{"LetrasDeMas", "iXminimo = 5;\n", nullptr},
        CasoLectura{"LetrasDeMenos", "iXmi = 5;\n", nullptr},
        CasoLectura{"SinIgualLaClaveEsLaLinea", "iXmin;\n", nullptr},
        CasoLectura{"ClaveVacia", "= 5;\n", nullptr},
        CasoLectura{"DosAsignacionesEnUnaLinea", "iXmin=5;iYmin=6;\n",
                    [](Configuracion& c) { c.iXmin = 5; }},
        CasoLectura{"IgualDoble", "iXmin == 5;\n", [](Configuracion& c) { c.iXmin = 0; }},
        CasoLectura{"ValorVacio", "iXmin =;\n", [](Configuracion& c) { c.iXmin = 0; }},
        CasoLectura{"ValorDeLetras", "iXmin = abc;\n", [](Configuracion& c) { c.iXmin = 0; }},
        CasoLectura{"CifrasYLuegoLetras", "iXmin = 12ab;\n",
                    [](Configuracion& c) { c.iXmin = 12; }},
        CasoLectura{"MenosInicial", "iTolVivoMin = -10;\n",
                    [](Configuracion& c) { c.iTolVivoMin = -10; }},
        CasoLectura{"MasInicial", "iXmin = +12;\n", [](Configuracion& c) { c.iXmin = 12; }},
        CasoLectura{"SignoDoble", "iXmin = --12;\n", [](Configuracion& c) { c.iXmin = 0; }},
        CasoLectura{"GanaLaUltimaAparicion", "iXmin = 1;\niYmin = 2;\niXmin = 3;\n",
                    [](Configuracion& c) {
                      // Lines apply in order, so iXmin becomes 1 and then 3, while the key between
                      // them keeps its own value.
                      c.iXmin = 3;
                      c.iYmin = 2;
                    }},
        CasoLectura{"UltimaLineaSinSalto", "iXmin = 1;\niYmin = 2;",
                    [](Configuracion& c) {
                      c.iXmin = 1;
                      c.iYmin = 2;
                    }},
        CasoLectura{"FinesDeLineaLF", "iXmin = 1;\niYmin = 2;\n",
                    [](Configuracion& c) {
                      c.iXmin = 1;
                      c.iYmin = 2;
                    }},
        CasoLectura{"FinesDeLineaCRLF", "iXmin = 1;\r\niYmin = 2;\r\n",
                    [](Configuracion& c) {
                      c.iXmin = 1;
                      c.iYmin = 2;
                    }},
        // A carriage return before the ";" stays in the value, where the
        // conversion stops at it.
        CasoLectura{"RetornoAntesDelPuntoYComa", "iXmin = 4\r;\n",
                    [](Configuracion& c) { c.iXmin = 4; }},
        CasoLectura{"TextoVacio", "", nullptr}, CasoLectura{"SoloSaltos", "\n\r\n\n", nullptr},
        // Reads are pieces of at most 297 characters, each handled as a line.
        CasoLectura{"SegundaPiezaValida", "iXmin = 5;" + std::string(287, ' ') + "iYmin = 6;\n",
                    [](Configuracion& c) {
                      // "iXmin = 5;" is 10 characters and 287 spaces complete the 297, so "iYmin =
                      // 6;" opens the second piece. Read as one line, the key would have been
                      // iXmin and iYmin would have stayed unchanged.
                      c.iXmin = 5;
                      c.iYmin = 6;
                    }},
        CasoLectura{"PiezaDe297SinPuntoYComa", k297Espacios + "iYmin = 6;\n",
                    [](Configuracion& c) { c.iYmin = 6; }},
        CasoLectura{"ClaveCortadaEntrePiezas", std::string(296, ' ') + "iYmin = 6;\n", nullptr},
        CasoLectura{"PiezaDe297ConSuPuntoYComa", std::string(287, ' ') + "iYmin = 6;\niXmin = 5;\n",
                    [](Configuracion& c) {
                      // Here the ";" is the 297th character, 287 spaces plus 10. The line break
                      // left over makes a piece without ";", which is skipped and does not disturb
                      // the next line.
                      c.iXmin = 5;
                      c.iYmin = 6;
                    }},
        CasoLectura{"PiezasDeLineaMuyLarga",
                    std::string(594, 'x') + "iYmin = 6;" + std::string(400, 'y') + "\n",
                    [](Configuracion& c) { c.iYmin = 6; }},
        // A zero byte ends the line of its piece, not the piece itself.
        CasoLectura{"CeroAntesDelPuntoYComa", "iXmin = 7\0;\n"s, nullptr},
        CasoLectura{"CeroTerminaSoloSuPieza", "iXmin = 7;\0iYmin = 8;\niYmax = 9;\n"s,
                    [](Configuracion& c) {
                      // The piece still runs up to the line break, so "iYmin = 8;" is consumed
                      // behind the zero byte and lost, and reading resumes at iYmax.
                      c.iXmin = 7;
                      c.iYmax = 9;
                    }},
        CasoLectura{"CeroCuentaEnLaPieza", "\0"s + std::string(296, 'x') + "iYmin = 6;\n",
                    [](Configuracion& c) { c.iYmin = 6; }},
        CasoLectura{"ValorLargoConCeros", "iXmin = " + std::string(250, '0') + "42;\n",
                    [](Configuracion& c) { c.iXmin = 42; }}),
    [](const testing::TestParamInfo<CasoLectura>& i) { return std::string(i.param.sNombre); });

// bFuera tells a clamped number from one that equals the limit: 2147483647 and 2147483648 both
// give kMax, but only the second is marked.
struct CasoRango {
  std::string sValor;
  std::int32_t iEsperado;
  bool bFuera;
};

TEST(Configuracion, ValoresFueraDelRangoDe32Bits) {
  const std::string s40(40, '9');
  // Values sit on each limit and one past it, then far beyond. Size is judged by value and not by
  // digit count, so leading zeros don't mark 2147483647, and letters after an overflowing number
  // don't undo its mark.
  const CasoRango kCasos[] = {
      {"2147483647", kMax, false},
      {"-2147483648", kMin, false},
      {"2147483648", kMax, true},
      {"-2147483649", kMin, true},
      {"4294967296", kMax, true},
      {"+2147483648", kMax, true},
      {s40, kMax, true},
      {"-" + s40, kMin, true},
      // 2^64 + 5 and 10^20 * 2^64 + 7: a 64-bit accumulator that wrapped would
      // see small numbers.
      {"18446744073709551621", kMax, true},
      {"1844674407370955161600000000000000000007", kMax, true},
      {"00000000002147483647", kMax, false},
      {"99999999999999999999abc", kMax, true},
  };
  for (const CasoRango& oCaso : kCasos) {
    SCOPED_TRACE(oCaso.sValor);
    const Configuracion c = LeerTexto(std::string("iTolVivoMax = ") + oCaso.sValor + ";\n");
    EXPECT_EQ(c.iTolVivoMax, oCaso.iEsperado);
    // iTolVivoMax is the 22nd key: bit 21.
    EXPECT_EQ(c.iFueraDeRango, oCaso.bFuera ? std::uint32_t{1} << 21 : 0U);
  }
}

// A key's mark is the bit at its position in the key order, counted from 0: iXmin is bit 0 and
// iProbY, the 13th key, is bit 12.
TEST(Configuracion, LaMarcaDeRangoSigueALaUltimaAparicion) {
  Configuracion c = LeerTexto("iXmin = 2147483648;\niProbY = -99999999999;\n");
  EXPECT_EQ(c.iFueraDeRango, (std::uint32_t{1} << 0) | (std::uint32_t{1} << 12));

  // Another key read in range changes nothing of the marks.
  LeerConfiguracionDeTexto("iYmin = 3;\n", c);
  EXPECT_EQ(c.iFueraDeRango, (std::uint32_t{1} << 0) | (std::uint32_t{1} << 12));

  // A later in-range value of the same key clears its mark only.
  LeerConfiguracionDeTexto("iXmin = 5;\n", c);
  EXPECT_EQ(c.iXmin, 5);
  EXPECT_EQ(c.iFueraDeRango, std::uint32_t{1} << 12);

  // Within one text too, the last occurrence decides.
  c = LeerTexto("iProbY = 1;\niProbY = 5000000000;\niXmin = 9999999999;\niXmin = -4;\n");
  // This text was read into fresh settings, so the earlier marks are gone. iProbY goes from 1 to
  // an overflow and ends clamped and marked; iXmin overflows first and then reads -4, which clears
  // its mark.
  EXPECT_EQ(c.iProbY, kMax);
  EXPECT_EQ(c.iXmin, -4);
  EXPECT_EQ(c.iFueraDeRango, std::uint32_t{1} << 12);
}

// --set and a design's points set a key as the reader does: the value, and
// the key's mark cleared, the other keys' kept.
TEST(Configuracion, PonerEsLeerUnValor) {
  Configuracion c = LeerTexto("iXmin = 2147483648;\niProbY = -99999999999;\n");
  // The index of a key is also the number of its mark bit, 12 here, which is why the masks below
  // shift by 12.
  const int kProbY = IndiceClave("iProbY");
  c.Poner(kProbY, 7);
  EXPECT_EQ(c.iProbY, 7);
  EXPECT_EQ(c.iFueraDeRango, std::uint32_t{1} << 0);
  // The third argument sets the mark instead of clearing it. Left out, as in the call above, it
  // clears the mark that the text had caused.
  c.Poner(kProbY, kMax, true);
  EXPECT_EQ(c.iFueraDeRango, (std::uint32_t{1} << 0) | (std::uint32_t{1} << 12));
  EXPECT_EQ(c.iProbY, kMax);
}

TEST(ArchivoConfiguracion, DaLoMismoQueElTextoEnMemoria) {
  // The first line has its only ";" at the start, so it cleans to a lone ";" and sets nothing. The
  // iYmin line has no ";" and is skipped. The s suffix matters on the parts with zero bytes: a
  // plain literal would end at the zero when appended. One zero plus 296 letters fill a piece, so
  // iTotalMat starts the next. The last line ends without a line break.
  const std::string sContenido =
      "; settings with every oddity at once\r\n"
      "iXmin = -3;\r\n"
      "iYmin = 4\n"
      "iXmax = 1 000 ; remark\r\n" +
      k297Espacios + "iYmax = 77;\n" + "iTotalAmb = 8;\0iTotalTip = 9;\n"s + "\0"s +
      std::string(296, 'z') + "iTotalMat = 12;\r\n" +
      "iProbN = 99999999999;\n"
      "iTolVivoMax = 5;";
  const prueba::DirectorioTemporal oCarpeta;
  const std::string sRuta = oCarpeta.Escribir("Quimeral.ini", sContenido);

  Configuracion oDeArchivo = Previa();
  // Stops the test here on failure, since comparing settings that were never read would only add
  // noise.
  ASSERT_EQ(LeerArchivoConfiguracion(sRuta.c_str(), oDeArchivo), Lectura::kLeido);
  const Configuracion oDeMemoria = LeerTexto(sContenido);
  EXPECT_EQ(Describir(oDeArchivo), Describir(oDeMemoria));

  // And both are what the lines say.
  Configuracion oEsperada = Previa();
  // Agreement between file and memory would not show a mistake common to both, so the result is
  // also checked against values written out by hand. iYmin and iTotalTip are absent because they
  // must keep their previous values.
  oEsperada.iXmin = -3;
  oEsperada.iXmax = 1000;
  oEsperada.iYmax = 77;
  oEsperada.iTotalAmb = 8;
  oEsperada.iTotalMat = 12;
  oEsperada.iProbN = kMax;
  // iProbN is the 11th key, so its overflow sets bit 10.
  oEsperada.iFueraDeRango = std::uint32_t{1} << 10;
  oEsperada.iTolVivoMax = 5;
  EXPECT_EQ(Describir(oDeArchivo), Describir(oEsperada));
}

TEST(ArchivoConfiguracion, ArchivoVacioNoCambiaNada) {
  const prueba::DirectorioTemporal oCarpeta;
  Configuracion c = Previa();
  // An empty file counts as read, unlike a missing one, even though no key was found in it.
  EXPECT_EQ(LeerArchivoConfiguracion(oCarpeta.Escribir("vacio.ini", "").c_str(), c),
            Lectura::kLeido);
  EXPECT_EQ(Describir(c), Describir(Previa()));
}

TEST(ArchivoConfiguracion, ArchivoQueFaltaNoSeAbre) {
  const prueba::DirectorioTemporal oCarpeta;
  Configuracion c = Previa();
  EXPECT_EQ(LeerArchivoConfiguracion((oCarpeta.Ruta() / "Quimeral.ini").c_str(), c),
            Lectura::kNoAbierto);
  EXPECT_EQ(Describir(c), Describir(Previa()));
}

// While alive, the process acts as an unprivileged user, so that file
// permissions apply to it even when the tests run as root.
class SinPrivilegios {
 public:
  // Only the effective user changes. The real user stays root, which is what allows the destructor
  // to switch back; when the tests don't run as root nothing is done.
  SinPrivilegios() {
    if (::geteuid() == 0) bCambiado_ = ::seteuid(65534) == 0;
  }
  ~SinPrivilegios() {
    // A destructor can't report failure, and going on would run the remaining tests under the
    // wrong user, so the process ends.
    if (bCambiado_ && ::seteuid(0) != 0) std::abort();
  }
  // A copy would restore the user a second time, or too early, while the first object still counts
  // on being unprivileged.
  SinPrivilegios(const SinPrivilegios&) = delete;
  SinPrivilegios& operator=(const SinPrivilegios&) = delete;

 private:
  // Stays false when the process was not root or the switch failed, and then the destructor leaves
  // the user alone.
  bool bCambiado_ = false;
};

TEST(ArchivoConfiguracion, ArchivoDeSoloLecturaSeLee) {
  const prueba::DirectorioTemporal oCarpeta;
  const std::string sRuta = oCarpeta.Escribir("Quimeral.ini", "iXmin = 5;\niYmax = 6;\n");
  ASSERT_EQ(::chmod(sRuta.c_str(), 0444), 0);
  // The unprivileged user needs search permission on the folder to reach the file at all.
  ASSERT_EQ(::chmod(oCarpeta.Ruta().c_str(), 0755), 0);

  Configuracion c = Previa();
  // Both results are declared outside the block so that the checks run after the original user is
  // back.
  Lectura eResultado;
  bool bEscribible;
  {
    const SinPrivilegios oSin;
    // Probes whether the permissions bind this process. Without O_CREAT or O_TRUNC, a successful
    // open leaves the file's contents as they were.
    const int iDescriptor = ::open(sRuta.c_str(), O_WRONLY);
    bEscribible = iDescriptor >= 0;
    if (bEscribible) ::close(iDescriptor);
    // The read must stay within this block: it is what shows that the reader asks for no more than
    // read access.
    eResultado = LeerArchivoConfiguracion(sRuta.c_str(), c);
  }
  // These checks come before the skip, so a failed read is reported even where permissions are not
  // enforced.
  EXPECT_EQ(eResultado, Lectura::kLeido);
  EXPECT_EQ(c.iXmin, 5);
  EXPECT_EQ(c.iYmax, 6);
  // Only meaningful when the file could not be opened for writing: with
  // privileges that override permissions, any open mode would succeed.
  if (bEscribible) GTEST_SKIP() << "the file stayed writable: permissions are not enforced here";
}

TEST(ArchivoConfiguracion, CarpetaEsErrorDeLecturaSinCambios) {
  const prueba::DirectorioTemporal oCarpeta;
  Configuracion c = Previa();
  // On Linux a folder can be opened for reading but reading from it fails, which separates this
  // result from kNoAbierto.
  EXPECT_EQ(LeerArchivoConfiguracion(oCarpeta.Ruta().c_str(), c), Lectura::kErrorDeLectura);
  EXPECT_EQ(Describir(c), Describir(Previa()));
}

}  // namespace
}  // namespace quimeral
