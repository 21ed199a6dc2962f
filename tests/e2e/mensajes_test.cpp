// What the program tells a person about a settings file, end to end: each
// warning (the run goes on, and its standard output is byte for byte that
// of a clean file holding the same settings), every broken rule at once,
// and a file too large to be one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/ejecucion.h"
#include "settings/configuracion.h"

namespace quimeral::e2e {
namespace {

// A small world whose every organism holds one material, so its runs end.
const std::string kMundo =
    "iXmin = 0;\niYmin = 0;\niXmax = 20;\niYmax = 20;\niTotalAmb = 3;\niTotalTip = 3;\n"
    "iTotalMat = 40;\niTotalEsp = 2;\niTotalOrg = 4;\niLongExprAmb = 8;\niProbN = 40;\n"
    "iProbX = 25;\niProbY = 25;\niProbP = 10;\niLongExprTip = 6;\niTipProbN = 50;\n"
    "iTipProbX = 40;\niTipProbP = 10;\niTipMatEsp = 1;\niMaxMatTip = 1;\niTolVivoMin = -5;\n"
    "iTolVivoMax = 5;\n";

// The settings the reader takes from `sArchivo`, as a file with no mistake.
std::string Limpio(const std::string& sArchivo) {
  // Reads with the program's own parser, so whatever that parser drops, overrides or turns into 0
  // is already settled in `oConfig`.
  Configuracion oConfig;
  LeerConfiguracionDeTexto(sArchivo, oConfig);
  std::string s;
  // Writes one line for each entry of `kClaves`, a key the text left out included: without iXmin
  // the result still says `iXmin = 0;`. That leaves no key missing or repeated to warn about.
  // `pCampo` is a pointer to member that picks the key's field in `oConfig`.
  for (const Clave& o : kClaves) {
    s += std::string(o.sNombre) + " = " + std::to_string(oConfig.*o.pCampo) + ";\n";
  }
  return s;
}

// Runs the program with no arguments in a fresh directory, where `sArchivo` stands under the name
// Quimeral.ini.
Proceso CorrerCon(const std::string& sArchivo) {
  DirectorioTemporal oDirectorio;
  oDirectorio.Escribir("Quimeral.ini", sArchivo);
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  // A run that prints past 1 MiB is cut and has `bCortado` set, so a world that fails to end
  // cannot flood the test.
  e.iTope = std::size_t{1} << 20;
  return Correr(e);
}

// Little-endian UTF-16 made by following each byte with a zero one, which is right for ASCII input
// only: "iX" becomes FF FE 69 00 58 00.
std::string Utf16(const std::string& s) {
  std::string t = "\xFF\xFE";
  // The braces matter: they build a string of two characters, while parentheses would mean `c`
  // copies of NUL.
  for (const char c : s) t += std::string{c, '\0'};
  return t;
}

// Every line feed a carriage return.
std::string Retornos(std::string s) {
  std::replace(s.begin(), s.end(), '\n', '\r');
  return s;
}

std::string Repetir(const std::string& s, int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += s;
  return t;
}

// One settings file and the exact warnings it must cause.
struct Aviso {
  const char* sNombre;
  std::string sArchivo;
  std::string sErrores;  // all of standard error
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of `Aviso`.
// A failure then shows the case's name, not the whole file.
void PrintTo(const Aviso& o, std::ostream* pSalida) { *pSalida << o.sNombre; }

// Ends before the colon because two forms follow it: `:23: ...` for a warning about a line and `:
// ...` for one about the whole file. It must be defined above `kAvisos`, whose initializers read
// it.
const std::string kAviso = "quimeral: warning: Quimeral.ini";

const Aviso kAvisos[] = {
    {"ClaveDesconocida", kMundo + "iTotaltip = 9;\n",
     kAviso + ":23: unknown key 'iTotaltip': it sets nothing; did you mean iTotalTip?\n"},
    {"SinPuntoYComa", "iTotalOrg = 9\n" + kMundo,
     kAviso + ":1: 'iTotalOrg = 9' has no ';': it sets nothing (every setting ends in ';')\n"},
    {"SinIgual", kMundo + "iTotalOrg 9;\n",
     kAviso + ":23: 'iTotalOrg9;' has no '=': it sets nothing\n"},
    {"TabuladorEnLaClave", kMundo + "iTotalOrg\t= 9;\n",
     kAviso + ":23: the key 'iTotalOrg\\t' holds a tab: it is no known key and sets nothing; "
              "remove the tab to set iTotalOrg\n"},
    {"ValorQueNoEsNumero", kMundo + "iTotalOrg = cinco;\n",
     kAviso + ":23: iTotalOrg = 'cinco' is not a number: iTotalOrg is 0\n" + kAviso +
         ":23: iTotalOrg is also set on line 9: this line's value holds, the last\n"},
    {"ClaveRepetida", "iTotalOrg = 2;\n" + kMundo,
     kAviso + ":10: iTotalOrg is also set on line 1: this line's value holds, the last\n"},
    {"ClavesQueFaltan", kMundo.substr(kMundo.find("iXmax")),
     kAviso + ": does not set 2 of the 22 keys, which are 0: iXmin, iYmin\n"},
    {"MarcaUtf8", "\xEF\xBB\xBF; settings\n" + kMundo,
     kAviso + ": starts with the UTF-8 byte-order mark (EF BB BF), which sticks to the first line; "
              "save the file without it\n"},
    {"Utf16", Utf16(kMundo),
     kAviso +
         ": starts with the UTF-16 byte-order mark: no line can be read; save the file as ASCII or "
         "UTF-8 text\n" +
         kAviso +
         ": does not set 22 of the 22 keys, which are 0: iXmin, iYmin, iXmax, iYmax, iTotalAmb, "
         "iTotalTip, iTotalMat, iTotalEsp, iTotalOrg, iLongExprAmb, iProbN, iProbX, iProbY, "
         "iProbP, iLongExprTip, iTipProbN, iTipProbX, iTipProbP, iTipMatEsp, iMaxMatTip, "
         "iTolVivoMin, iTolVivoMax\n"},
    // The whole file is one line of 297-character pieces: only the first
    // piece's first setting is read.
    {"SoloRetornos", "iTotalAmb = 0;\r" + Retornos(kMundo.substr(0, kMundo.find("iTotalAmb"))),
     kAviso +
         ": its lines end in CR without LF (5 times), and only LF ends a line: those lines are "
         "read together, as one; use LF or CR LF line ends\n" +
         kAviso +
         ": does not set 21 of the 22 keys, which are 0: iXmin, iYmin, iXmax, iYmax, iTotalTip, "
         "iTotalMat, iTotalEsp, iTotalOrg, iLongExprAmb, iProbN, iProbX, iProbY, iProbP, "
         "iLongExprTip, iTipProbN, iTipProbX, iTipProbP, iTipMatEsp, iMaxMatTip, iTolVivoMin, "
         "iTolVivoMax\n"},
    {"UnaPantallaComoMucho", kMundo + Repetir("x\n", 25),
     Repetir("", 0) +
         [] {
           std::string s;
           // The 25 bad lines are numbers 23 to 47. The first 20, up to 42, are shown one by one
           // and the other 5 are only counted.
           for (int i = 23; i < 43; ++i) {
             s += kAviso + ":" + std::to_string(i) +
                  ": 'x' has no ';': it sets nothing (every setting ends in ';')\n";
           }
           return s + "quimeral: warning: ... and 5 more warnings\n";
         }()},
};

class Avisos : public testing::TestWithParam<Aviso> {};

TEST_P(Avisos, EnErroresYLaSalidaIgual) {
  const Aviso& o = GetParam();
  const Proceso r = CorrerCon(o.sArchivo);
  // The reference run: the same settings with the mistakes gone, so a difference in output can
  // only come from how the faulty file was handled.
  const Proceso oLimpio = CorrerCon(Limpio(o.sArchivo));
  ASSERT_FALSE(r.bVencido);
  // Two outputs cut at the cap could match by chance of where they stop; the comparison below is
  // meant for whole ones.
  EXPECT_FALSE(r.bCortado);
  EXPECT_EQ(r.iEstado, 0);
  EXPECT_EQ(r.sErrores, o.sErrores);
  // Shows that `Limpio` really gives a file without warnings.
  EXPECT_EQ(oLimpio.sErrores, "");
  EXPECT_EQ(r.sSalida, oLimpio.sSalida);
  // At least one cycle must have been printed, or two empty outputs would pass as equal.
  EXPECT_NE(r.sSalida.find("\n\nSobreviven: "), std::string::npos);
}

// The case names become part of the test names, so each must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Mensajes, Avisos, testing::ValuesIn(kAvisos),
                         [](const testing::TestParamInfo<Aviso>& i) { return i.param.sNombre; });

// Refused: only the banner on standard output, status 2.
void EsperarRechazo(const Proceso& r, const std::string& sErrores) {
  // A fatal failure leaves this helper only; the calling test goes on.
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.iSenal, 0);
  EXPECT_EQ(r.iEstado, 2);
  EXPECT_EQ(SinPresentacion(r.sSalida), "") << r.sSalida;
  EXPECT_EQ(r.sErrores, sErrores);
}

// Three added lines break four rules, since iTipProbP = 100 spoils both the sum (50 + 40 + 100 =
// 190) and its own range. iTolVivoMin = 5 equals the maximum, which tests that the comparison is
// strict.
TEST(Rechazos, CadaReglaRotaUnaLinea) {
  const std::string kDoble = "quimeral: warning: Quimeral.ini:";
  const std::string kRechazo = "quimeral: settings refused (Quimeral.ini): ";
  // The warnings come as the file is read, the refusals after.
  EsperarRechazo(
      CorrerCon(kMundo + "iProbN = 39;\niTipProbP = 100;\niTolVivoMin = 5;\n"),
      kDoble + "23: iProbN is also set on line 11: this line's value holds, the last\n" + kDoble +
          "24: iTipProbP is also set on line 18: this line's value holds, the last\n" + kDoble +
          "25: iTolVivoMin is also set on line 21: this line's value holds, the last\n" + kRechazo +
          "iProbN + iProbX + iProbY + iProbP = 99 (39 + 25 + 25 + 10), must add up to 100 when "
          "iTotalAmb = 3 is not 0\n" +
          kRechazo +
          "iTipProbN + iTipProbX + iTipProbP = 190 (50 + 40 + 100), must add up to 100 when "
          "iTotalTip = 3 is not 0\n" +
          kRechazo + "iTipProbP = 100, must be between 0 and 99 when iTotalTip = 3 is not 0\n" +
          kRechazo +
          "iTolVivoMin = 5, iTolVivoMax = 5: iTolVivoMin must be less than iTolVivoMax when "
          "iTotalEsp = 2 is not 0\n");
}

// A NUL byte read from a file is shown escaped, and the line goes on past
// it to its end.
TEST(Rechazos, UnNulNoCortaElMensaje) {
  using namespace std::string_literals;
  // The `s` suffix on the texts below keeps what follows the `\0`; a plain literal would end there
  // when turned into a string.
  const struct {
    std::vector<std::string> oArgumentos;
    std::string sArchivo, sErrores;
  } kCasos[] = {
      {{"--design", "f.csv", "--print-design"},
       "iTotalOrg\0x\n1\n"s,
       "quimeral: --design f.csv: line 1: no key 'iTotalOrg\\x00x'; did you mean iTotalOrg?\n"},
      {{"--aggregate-rows", "f.csv"},
       "point,iTotalOrg\0,seed,status,assembled,immortal,ends_after,steady_from,longest_life\n"s,
       "quimeral: f.csv: line 1: no key 'iTotalOrg\\x00'\n"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.oArgumentos[0]);
    DirectorioTemporal oDirectorio;
    // Valid settings, so that f.csv is the only thing left to refuse.
    oDirectorio.Escribir("Quimeral.ini", kMundo);
    oDirectorio.Escribir("f.csv", c.sArchivo);
    Ejecucion e;
    e.oDirectorio = oDirectorio.Ruta();
    e.oArgumentos = c.oArgumentos;
    const Proceso r = Correr(e);
    ASSERT_FALSE(r.bVencido);
    EXPECT_EQ(r.iEstado, 2);
    EXPECT_EQ(r.sErrores, c.sErrores);
  }
}

// These devices never reach an end of file, so the program has to stop by counting bytes: 16 *
// 1024 * 1024 = 16777216.
TEST(Rechazos, ArchivoSinFin) {
  for (const char* sDispositivo : {"/dev/zero", "/dev/urandom"}) {
    SCOPED_TRACE(sDispositivo);
    DirectorioTemporal oDirectorio;
    // The link puts the device under the default settings name, which is also the name the message
    // gives.
    std::filesystem::create_symlink(sDispositivo, oDirectorio.Ruta() / "Quimeral.ini");
    Ejecucion e;
    e.oDirectorio = oDirectorio.Ruta();
    EsperarRechazo(Correr(e),
                   "quimeral: settings refused (Quimeral.ini): the file is past the limit "
                   "of 16 MiB (16777216 bytes): it is not read\n");
  }
}

}  // namespace
}  // namespace quimeral::e2e
