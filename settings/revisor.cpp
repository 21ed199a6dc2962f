#include "settings/revisor.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quimeral {

namespace {

constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";
constexpr std::size_t kLargoPieza = kLargoLectura - 1;
// UTF-16 text without a byte-order mark shows as many zero bytes near the
// start: a quarter of the first kMuestra bytes or more.
constexpr std::size_t kMuestra = 4096;
constexpr int kEdicionesParecidas = 2;

std::string N(std::int64_t v) { return std::to_string(v); }

bool EsBlanco(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool EnBlanco(std::string_view s) { return std::all_of(s.begin(), s.end(), EsBlanco); }

std::string_view SinBlancosAlFinal(std::string_view s) {
  while (!s.empty() && EsBlanco(s.back())) s.remove_suffix(1);
  return s;
}

char Minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IgualesSinMayusculas(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Minuscula(x) == Minuscula(y);
         });
}

std::string_view NombreDe(int k) { return kClaves[static_cast<std::size_t>(k)].sNombre; }

// "3", "3 y 5", "3, 5 y 7".
std::string Enumerar(const std::int64_t* pLineas, std::size_t iCuantas) {
  std::string s;
  for (std::size_t i = 0; i < iCuantas; ++i) {
    if (i > 0) s += i + 1 == iCuantas ? " y " : ", ";
    s += N(pLineas[i]);
  }
  return s;
}

}  // namespace

std::size_t Ediciones(std::string_view a, std::string_view b) {
  std::vector<std::size_t> iFila(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) iFila[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t iDiagonal = iFila[0];
    iFila[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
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
  if (sClave.size() > iLargoMaximo + kEdicionesParecidas) return -1;
  for (int k = 0; k < kNumClaves; ++k) {
    if (IgualesSinMayusculas(sClave, NombreDe(k))) return k;
  }
  int iMejor = -1;
  std::size_t iMenos = kEdicionesParecidas + 1;
  for (int k = 0; k < kNumClaves; ++k) {
    const std::size_t d = Ediciones(sClave, NombreDe(k));
    if (d < iMenos) {
      iMenos = d;
      iMejor = k;
    }
  }
  return iMejor;
}

std::string QuizaQuisoDecir(std::string_view sClave) {
  const int k = ClaveParecida(sClave);
  return k >= 0 ? "; quiza quiso decir " + std::string(NombreDe(k)) : "";
}

Revisor::Revisor(Diagnostico& oDiagnostico, std::string_view sContenido)
    : oDiagnostico_(oDiagnostico) {
  if (sContenido.starts_with(kMarcaUtf8)) {
    bMarcaUtf8_ = true;
    oDiagnostico_.EnArchivo(
        "empieza con la marca de orden de bytes de UTF-8 (EF BB BF), que queda pegada a la "
        "primera linea; guarde el archivo sin ella");
    return;
  }
  if (sContenido.starts_with("\xFF\xFE") || sContenido.starts_with("\xFE\xFF")) {
    bUtf16_ = true;
    oDiagnostico_.EnArchivo(
        "empieza con la marca de orden de bytes de UTF-16: ninguna linea se puede leer; guarde "
        "el archivo como texto ASCII o UTF-8");
    return;
  }
  const std::string_view sMuestra = sContenido.substr(0, kMuestra);
  const auto iCeros = static_cast<std::size_t>(std::count(sMuestra.begin(), sMuestra.end(), '\0'));
  if (iCeros >= 2 && iCeros * 4 >= sMuestra.size()) {
    bUtf16_ = true;
    oDiagnostico_.EnArchivo(N(static_cast<std::int64_t>(iCeros)) + " de sus primeros " +
                            N(static_cast<std::int64_t>(sMuestra.size())) +
                            " bytes son cero, como en el texto UTF-16: ninguna linea se puede "
                            "leer; guarde el archivo como texto ASCII o UTF-8");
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
  if (iRetornosSolos > iSaltos) {
    oDiagnostico_.EnArchivo(
        "sus lineas terminan en CR sin LF (" + N(iRetornosSolos) +
        " veces), y solo LF termina una linea: esas lineas se leen juntas, como una; use fines "
        "de linea LF o CR LF");
  }
}

void Revisor::Pieza(std::int64_t iLinea, std::string_view sPieza, std::string_view sResto) {
  iLinea_ = iLinea;
  if (bUtf16_) return;
  if (const std::size_t iCero = sPieza.find('\0'); iCero != std::string_view::npos) {
    const std::string_view sIgnorado = sPieza.substr(iCero + 1);
    if (!EnBlanco(sIgnorado)) {
      oDiagnostico_.EnLinea(iLinea, "tiene un byte cero: no se lee lo que le sigue, " +
                                        Citar(SinBlancosAlFinal(sIgnorado)));
    }
  }
  if (sPieza.size() == kLargoPieza && !sPieza.ends_with('\n') && iLineaLarga_ != iLinea &&
      !EnBlanco(sResto.substr(0, sResto.find('\n')))) {
    iLineaLarga_ = iLinea;
    oDiagnostico_.EnLinea(iLinea, "tiene mas de " + N(kLargoPieza) +
                                      " caracteres: se lee en trozos de " + N(kLargoPieza) +
                                      ", cada uno como una linea aparte");
  }
}

void Revisor::SinPuntoYComa(std::string_view sLeida) {
  if (bUtf16_ || EnBlanco(sLeida)) return;
  oDiagnostico_.EnLinea(iLinea_, Citar(SinBlancosAlFinal(sLeida)) +
                                     " no tiene ';': no asigna nada (cada ajuste termina en ';')");
}

void Revisor::Asignacion(std::string_view sLimpia, bool bIgual, std::string_view sClave,
                         std::string_view sValor, int k) {
  if (k >= 0) {
    Veces& o = oVeces_[static_cast<std::size_t>(k)];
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
    oDiagnostico_.EnLinea(iLinea_, Citar(sLimpia) + " no tiene '=': no asigna nada");
    return;
  }
  ClaveDesconocida(sClave);
}

void Revisor::ClaveDesconocida(std::string_view sClave) {
  if (sClave.empty()) {
    oDiagnostico_.EnLinea(iLinea_, "falta la clave antes de '=': no asigna nada");
    return;
  }
  if (sClave.find('\t') != std::string_view::npos) {
    std::string sSinTabuladores(sClave);
    std::erase(sSinTabuladores, '\t');
    oDiagnostico_.EnLinea(iLinea_, "la clave " + Citar(sClave) +
                                       " lleva un tabulador: no es ninguna conocida y no asigna "
                                       "nada" +
                                       (IndiceClave(sSinTabuladores) >= 0
                                            ? "; quite el tabulador para asignar " + sSinTabuladores
                                            : ""));
    return;
  }
  std::string_view sBuscada = sClave;
  if (bMarcaUtf8_ && iLinea_ == 1 && sBuscada.starts_with(kMarcaUtf8)) {
    sBuscada.remove_prefix(kMarcaUtf8.size());
  }
  const int k = ClaveParecida(sBuscada);
  oDiagnostico_.EnLinea(iLinea_,
                        "clave desconocida " + Citar(sClave) + ": no asigna nada" +
                            (k >= 0 ? "; quiza quiso decir " + std::string(NombreDe(k)) : ""));
}

void Revisor::Valor(std::string_view sClave, std::string_view sValor) {
  const Entero e = LeerEntero(sValor);
  if (e.bFueraDeRango) return;  // refused when the settings are checked
  const std::string sAsignacion = std::string(sClave) + " = " + Citar(sValor);
  if (!e.bCifras) {
    oDiagnostico_.EnLinea(iLinea_,
                          sAsignacion + " no es un numero: " + std::string(sClave) + " vale 0");
    return;
  }
  // What follows the number: text stuck to it is a mistake; after a ";" it
  // is usually a remark, unless it sets a key, which is then lost.
  const std::string_view sResto = sValor.substr(e.iFin);
  const std::size_t iPunto = sResto.find(';');
  if (!EnBlanco(sResto.substr(0, iPunto))) {
    oDiagnostico_.EnLinea(
        iLinea_, sAsignacion + ": se lee " + N(e.iValor) + " y se ignora " + Citar(sResto));
    return;
  }
  for (std::size_t i = iPunto; i != std::string_view::npos; i = sResto.find(';', i + 1)) {
    const std::string_view sTrozo = sResto.substr(i + 1, sResto.find(';', i + 1) - i - 1);
    const std::size_t iIgual = sTrozo.find('=');
    if (iIgual != std::string_view::npos && IndiceClave(sTrozo.substr(0, iIgual)) >= 0) {
      oDiagnostico_.EnLinea(iLinea_, "solo se lee la primera asignacion de la linea: " +
                                         Citar(sTrozo) + " no asigna nada");
      return;
    }
  }
}

void Revisor::Repetida(std::string_view sClave, const Veces& o) {
  const auto iAntes = static_cast<std::size_t>(o.iCuantas - 1);
  const std::size_t iMostradas = std::min<std::size_t>(iAntes, kLineasMostradas);
  std::string sLineas;
  if (iAntes == iMostradas) {
    sLineas = Enumerar(o.iPrimeras.data(), iMostradas);
  } else {
    for (std::size_t i = 0; i < iMostradas; ++i) sLineas += N(o.iPrimeras[i]) + ", ";
    sLineas.resize(sLineas.size() - 2);
    sLineas += " y " + N(static_cast<std::int64_t>(iAntes - iMostradas)) + " mas";
  }
  oDiagnostico_.EnLinea(o.iUltima, std::string(sClave) + " se asigna tambien en " +
                                       (iAntes == 1 ? "la linea " : "las lineas ") + sLineas +
                                       ": vale lo de esta linea, la ultima");
}

void Revisor::Terminar() {
  std::string sFaltan;
  int iFaltan = 0;
  for (int k = 0; k < kNumClaves; ++k) {
    const Veces& o = oVeces_[static_cast<std::size_t>(k)];
    if (o.iCuantas > 1) Repetida(NombreDe(k), o);
    if (o.iCuantas == 0) {
      sFaltan += (iFaltan++ == 0 ? "" : ", ") + std::string(NombreDe(k));
    }
  }
  if (iFaltan > 0) {
    oDiagnostico_.EnArchivo(
        "no asigna " + N(iFaltan) + " de las " + N(kNumClaves) + " claves, que valen 0: " + sFaltan,
        true);
  }
}

}  // namespace quimeral
