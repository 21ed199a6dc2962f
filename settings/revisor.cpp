/*
 * Follows the reader through a file and words warnings about what it forgives. The constructor
 * looks at the whole text for trouble with its encoding or line ends. Pieza then has to be called
 * for each piece before SinPuntoYComa or Asignacion, because it records the line number they
 * report. Asignacion also tallies where each known key was set, and Terminar turns the tallies
 * into warnings about repeated and absent keys. Once the text is taken for UTF-16, warnings about
 * single pieces are withheld, as the one about the file covers them.
 */
#include "settings/revisor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/traduccion.h"

namespace quimeral {

namespace {

constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";
constexpr std::size_t kLargoPieza = kLargoLectura - 1;
// UTF-16 text without a byte-order mark shows as many zero bytes near the
// start: a quarter of the first kMuestra bytes or more.
constexpr std::size_t kMuestra = 4096;
// The largest edit distance at which a name is still suggested.
constexpr int kEdicionesParecidas = 2;

std::string N(std::int64_t v) { return std::to_string(v); }

// The same characters that LeerEntero skips, so blanks are judged here as they are read there.
bool EsBlanco(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// True for empty text as well, so an empty remainder raises no warning.
bool EnBlanco(std::string_view s) { return std::all_of(s.begin(), s.end(), EsBlanco); }

std::string_view SinBlancosAlFinal(std::string_view s) {
  while (!s.empty() && EsBlanco(s.back())) s.remove_suffix(1);
  return s;
}

char Minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IgualesSinMayusculas(std::string_view a, std::string_view b) {
  // The sizes must be compared first: this form of std::equal reads as many characters from b as a
  // has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Minuscula(x) == Minuscula(y);
         });
}

std::string_view NombreDe(int k) { return kClaves[static_cast<std::size_t>(k)].sNombre; }

// "3", "3 and 5", "3, 5 and 7".
std::string Enumerar(const std::int64_t* pLineas, std::size_t iCuantas) {
  std::string s;
  for (std::size_t i = 0; i + 1 < iCuantas; ++i) s += (i > 0 ? ", " : "") + N(pLineas[i]);
  if (iCuantas < 2) return iCuantas == 1 ? N(pLineas[0]) : s;
  return Tr("{0} and {1}", s, N(pLineas[iCuantas - 1]));
}

}  // namespace

// Levenshtein distance in a single row of memory. While row i is filled, entries left of j already
// belong to i and those from j on still to i - 1. "iXmn" and "iXmin" are 1 apart, by one
// insertion.
std::size_t Ediciones(std::string_view a, std::string_view b) {
  std::vector<std::size_t> iFila(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) iFila[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t iDiagonal = iFila[0];
    iFila[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before being overwritten, as it is the diagonal neighbour of the next column.
      const std::size_t iArriba = iFila[j];
      iFila[j] =
          std::min({iFila[j] + 1, iFila[j - 1] + 1, iDiagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
      iDiagonal = iArriba;
    }
  }
  return iFila[b.size()];
}

int ClaveParecida(std::string_view sClave) {
  std::size_t iLargoMaximo = 0;
  for (const Clave& o : kClaves) iLargoMaximo = std::max(iLargoMaximo, o.sNombre.size());
  // The longest name has 12 characters, so a key of 15 needs at least 3 edits and cannot qualify.
  // Leaving here spares the table for very long keys.
  if (sClave.size() > iLargoMaximo + kEdicionesParecidas) return -1;
  // Case is tried first because it can cost many edits: "IXMIN" is 4 away from "iXmin" and would
  // fail the distance test.
  for (int k = 0; k < kNumClaves; ++k) {
    if (IgualesSinMayusculas(sClave, NombreDe(k))) return k;
  }
  int iMejor = -1;
  std::size_t iMenos = kEdicionesParecidas + 1;
  for (int k = 0; k < kNumClaves; ++k) {
    const std::size_t d = Ediciones(sClave, NombreDe(k));
    // Being strict, it keeps the earlier key on a tie: "iProbZ" is 1 edit from iProbN, iProbX,
    // iProbY and iProbP, and gets iProbN.
    if (d < iMenos) {
      iMenos = d;
      iMejor = k;
    }
  }
  return iMejor;
}

// Gives empty text when no name is near, so the result can be appended to a message without a
// test.
std::string QuizaQuisoDecir(std::string_view sClave) {
  const int k = ClaveParecida(sClave);
  return k >= 0 ? Tr("; did you mean {0}?", NombreDe(k)) : "";
}

// Each encoding test returns once it holds, so at most one warning comes from here and line ends
// are counted only in text that passed them all.
Revisor::Revisor(Diagnostico& oDiagnostico, std::string_view sContenido)
    : oDiagnostico_(oDiagnostico) {
  if (sContenido.starts_with(kMarcaUtf8)) {
    bMarcaUtf8_ = true;
    oDiagnostico_.EnArchivo(
        Tr("starts with the UTF-8 byte-order mark (EF BB BF), which sticks to the first line; "
           "save the file without it"));
    return;
  }
  if (sContenido.starts_with("\xFF\xFE") || sContenido.starts_with("\xFE\xFF")) {
    bUtf16_ = true;
    oDiagnostico_.EnArchivo(
        Tr("starts with the UTF-16 byte-order mark: no line can be read; save the file as ASCII "
           "or UTF-8 text"));
    return;
  }
  const std::string_view sMuestra = sContenido.substr(0, kMuestra);
  const auto iCeros = static_cast<std::size_t>(std::count(sMuestra.begin(), sMuestra.end(), '\0'));
  // At least two zeros are asked for, so one stray zero in a tiny file is not enough. Of 10 bytes,
  // 3 zeros qualify (12 >= 10) and 2 do not (8).
  if (iCeros >= 2 && iCeros * 4 >= sMuestra.size()) {
    bUtf16_ = true;
    oDiagnostico_.EnArchivo(
        Tr("{0} of its first {1} bytes are zero, as in UTF-16 text: no line can be read; save "
           "the file as ASCII or UTF-8 text",
           iCeros, sMuestra.size()));
    return;
  }
  std::int64_t iSaltos = 0;
  std::int64_t iRetornosSolos = 0;
  for (std::size_t i = 0; i < sContenido.size(); ++i) {
    if (sContenido[i] == '\n') ++iSaltos;
    if (sContenido[i] == '\r' && (i + 1 == sContenido.size() || sContenido[i + 1] != '\n')) {
      ++iRetornosSolos;
    }
  }
  // "a;\rb;\r\n" has one lone CR and one LF, which is not more, so nothing is said.
  if (iRetornosSolos > iSaltos) {
    oDiagnostico_.EnArchivo(
        Tr("its lines end in CR without LF ({0} times), and only LF ends a line: those lines are "
           "read together, as one; use LF or CR LF line ends",
           iRetornosSolos));
  }
}

void Revisor::Pieza(std::int64_t iLinea, std::string_view sPieza, std::string_view sResto) {
  // Stored ahead of the early return, since the tallies in Asignacion need it for UTF-16 text too.
  iLinea_ = iLinea;
  if (bUtf16_) return;
  if (const std::size_t iCero = sPieza.find('\0'); iCero != std::string_view::npos) {
    const std::string_view sIgnorado = sPieza.substr(iCero + 1);
    // Losing only white space, such as the line end, changes nothing and is not mentioned.
    if (!EnBlanco(sIgnorado)) {
      oDiagnostico_.EnLinea(iLinea, Tr("holds a zero byte: what follows it is not read, {0}",
                                       Citar(SinBlancosAlFinal(sIgnorado))));
    }
  }
  // A full piece alone proves nothing: a line of exactly 297 characters leaves just its line feed
  // for the next one. Some text must remain on the line, and iLineaLarga_ holds a line cut several
  // times to one warning.
  if (sPieza.size() == kLargoPieza && !sPieza.ends_with('\n') && iLineaLarga_ != iLinea &&
      !EnBlanco(sResto.substr(0, sResto.find('\n')))) {
    iLineaLarga_ = iLinea;
    oDiagnostico_.EnLinea(iLinea, Tr("has more than {0} characters: it is read in pieces of "
                                     "{0}, each as a line of its own",
                                     kLargoPieza));
  }
}

void Revisor::SinPuntoYComa(std::string_view sLeida) {
  if (bUtf16_ || EnBlanco(sLeida)) return;
  oDiagnostico_.EnLinea(iLinea_, Tr("{0} has no ';': it sets nothing (every setting ends in ';')",
                                    Citar(SinBlancosAlFinal(sLeida))));
}

void Revisor::Asignacion(std::string_view sLimpia, bool bIgual, std::string_view sClave,
                         std::string_view sValor, int k) {
  if (k >= 0) {
    Veces& o = oVeces_[static_cast<std::size_t>(k)];
    // Only the first few line numbers are stored, while the count and iUltima go on, so the tally
    // keeps its size however often a key recurs.
    if (o.iCuantas < kLineasMostradas) o.iPrimeras[static_cast<std::size_t>(o.iCuantas)] = iLinea_;
    ++o.iCuantas;
    o.iUltima = iLinea_;
    if (!bUtf16_) Valor(sClave, sValor);
    return;
  }
  // A line that starts with ";" is a remark (a byte-order mark already
  // has its own warning).
  if (bMarcaUtf8_ && iLinea_ == 1 && sLimpia.starts_with(kMarcaUtf8)) {
    sLimpia.remove_prefix(kMarcaUtf8.size());
  }
  if (bUtf16_ || sLimpia.starts_with(';')) return;
  if (!bIgual) {
    oDiagnostico_.EnLinea(iLinea_, Tr("{0} has no '=': it sets nothing", Citar(sLimpia)));
    return;
  }
  ClaveDesconocida(sClave);
}

void Revisor::ClaveDesconocida(std::string_view sClave) {
  if (sClave.empty()) {
    oDiagnostico_.EnLinea(iLinea_, Tr("the key is missing before '=': it sets nothing"));
    return;
  }
  // LimpiarLinea removes spaces but not tabs, so a tab between the key and "=" stays in the key.
  // The spelling without tabs is looked up only to word the message.
  if (sClave.find('\t') != std::string_view::npos) {
    std::string sSinTabuladores(sClave);
    std::erase(sSinTabuladores, '\t');
    oDiagnostico_.EnLinea(
        iLinea_,
        IndiceClave(sSinTabuladores) >= 0
            ? Tr("the key {0} holds a tab: it is no known key and sets nothing; remove "
                 "the tab to set {1}",
                 Citar(sClave), sSinTabuladores)
            : Tr("the key {0} holds a tab: it is no known key and sets nothing", Citar(sClave)));
    return;
  }
  std::string_view sBuscada = sClave;
  // The mark's three bytes alone exceed the two edits allowed, so even a correct key would get no
  // suggestion. The message still quotes the key as it was read.
  if (bMarcaUtf8_ && iLinea_ == 1 && sBuscada.starts_with(kMarcaUtf8)) {
    sBuscada.remove_prefix(kMarcaUtf8.size());
  }
  const int k = ClaveParecida(sBuscada);
  oDiagnostico_.EnLinea(iLinea_, k >= 0 ? Tr("unknown key {0}: it sets nothing; did you mean {1}?",
                                             Citar(sClave), NombreDe(k))
                                        : Tr("unknown key {0}: it sets nothing", Citar(sClave)));
}

void Revisor::Valor(std::string_view sClave, std::string_view sValor) {
  // Converted with the reader's own function, so the number in the message is the one that was
  // stored.
  const Entero e = LeerEntero(sValor);
  if (e.bFueraDeRango) return;  // refused when the settings are checked
  const std::string sCitado = Citar(sValor);
  if (!e.bCifras) {
    oDiagnostico_.EnLinea(iLinea_, Tr("{0} = {1} is not a number: {0} is 0", sClave, sCitado));
    return;
  }
  // What follows the number: text stuck to it is a mistake; after a ";" it
  // is usually a remark, unless it sets a key, which is then lost.
  const std::string_view sResto = sValor.substr(e.iFin);
  const std::size_t iPunto = sResto.find(';');
  // "12abc" leaves "abc" and is reported, while "12;note" has nothing before the ";" and goes on
  // to the loop. Without a ";" the whole rest is examined.
  if (!EnBlanco(sResto.substr(0, iPunto))) {
    oDiagnostico_.EnLinea(iLinea_, Tr("{0} = {1}: {2} is read and {3} is ignored", sClave, sCitado,
                                      e.iValor, Citar(sResto)));
    return;
  }
  // In "iXmin=1;iYmin=2;" the value is "1;iYmin=2", and the stretch after its ";" names a known
  // key whose assignment is lost. For the last stretch find gives npos, and substr clips the huge
  // count to the end. The first such stretch ends the search.
  for (std::size_t i = iPunto; i != std::string_view::npos; i = sResto.find(';', i + 1)) {
    const std::string_view sTrozo = sResto.substr(i + 1, sResto.find(';', i + 1) - i - 1);
    const std::size_t iIgual = sTrozo.find('=');
    if (iIgual != std::string_view::npos && IndiceClave(sTrozo.substr(0, iIgual)) >= 0) {
      oDiagnostico_.EnLinea(
          iLinea_, Tr("only the line's first assignment is read: {0} sets nothing", Citar(sTrozo)));
      return;
    }
  }
}

void Revisor::Repetida(std::string_view sClave, const Veces& o) {
  const auto iAntes = static_cast<std::size_t>(o.iCuantas - 1);
  // Bounded by iAntes as well, since iPrimeras may also contain the last occurrence.
  const std::size_t iMostradas = std::min<std::size_t>(iAntes, kLineasMostradas);
  std::string sLineas;
  if (iAntes == iMostradas) {
    sLineas = Enumerar(o.iPrimeras.data(), iMostradas);
  } else {
    for (std::size_t i = 0; i < iMostradas; ++i) sLineas += (i > 0 ? ", " : "") + N(o.iPrimeras[i]);
    sLineas = Tr("{0} and {1} more", sLineas, iAntes - iMostradas);
  }
  oDiagnostico_.EnLinea(o.iUltima, TrPlural("{0} is also set on line {1}: this line's value holds, "
                                            "the last",
                                            "{0} is also set on lines {1}: this line's value "
                                            "holds, the last",
                                            iAntes, sClave, sLineas));
}

void Revisor::Terminar() {
  std::string sFaltan;
  int iFaltan = 0;
  for (int k = 0; k < kNumClaves; ++k) {
    const Veces& o = oVeces_[static_cast<std::size_t>(k)];
    // Each repeated key gets a warning of its own, whereas the absent ones are gathered into a
    // single one. With nothing assigned, that one lists all 22 keys.
    if (o.iCuantas > 1) Repetida(NombreDe(k), o);
    if (o.iCuantas == 0) {
      sFaltan += (iFaltan++ == 0 ? "" : ", ") + std::string(NombreDe(k));
    }
  }
  if (iFaltan > 0) {
    oDiagnostico_.EnArchivo(
        Tr("does not set {0} of the {1} keys, which are 0: {2}", iFaltan, kNumClaves, sFaltan),
        true);
  }
}

}  // namespace quimeral
