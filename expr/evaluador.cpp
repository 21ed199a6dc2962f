#include "expr/evaluador.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "common/texto.h"
#include "expr/nucleo.h"

namespace quimeral {

namespace {

constexpr float kDigitos[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

bool EsOperador(char c) { return c == '*' || c == '+' || c == '-' || c == '/' || c == '^'; }

char Nombre(int i) { return static_cast<char>('A' + i); }

void Copiar(char* destino, std::string_view origen) {
  std::memcpy(destino, origen.data(), origen.size());
  destino[origen.size()] = '\0';
}

}  // namespace

void Evaluador::Minusculas(char* sTexto) {
  // Only "A" to "Z" change: the locale is never changed from "C".
  for (char* p = sTexto; *p != '\0'; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
}

void Evaluador::Depurar(char* sTexto) {
  // A character stays when its code, read as a signed 8-bit number, is above
  // 30 and it is no space: codes 1 to 30, 32 and 128 to 255 go.
  char* pDestino = sTexto;
  for (const char* p = sTexto; *p != '\0'; ++p) {
    const auto iCodigo = static_cast<signed char>(*p);
    if (iCodigo > 30 && *p != ' ') *pDestino++ = *p;
  }
  *pDestino = '\0';
}

int Evaluador::Insertar(char* w, int iLargo, char cNombre, int n, int p) {
  // w = Izquierda(w, n) + "@" + name + Derecha(w, p): the group never gets
  // shorter than its two-character reference, so w never grows.
  const int iCola = iLargo - (p - 1);
  std::memmove(w + n + 2, w + p - 1, static_cast<std::size_t>(iCola));
  w[n] = '@';
  w[n + 1] = cNombre;
  const int iNuevo = n + 2 + iCola;
  w[iNuevo] = '\0';
  return iNuevo;
}

bool Evaluador::Descomponer(char* w, int iLargo) {
  for (;;) {
    // The last "(" after the sentinel; groups come innermost first and, at
    // one depth, from right to left.
    int iAbre = -1;
    for (int k = iLargo - 1; k >= 1; --k) {
      if (w[k] == '(') {
        iAbre = k;
        break;
      }
    }
    if (iAbre < 0) break;
    w[iAbre] = '<';  // later searches pass over it, also when it has no ")"
    const char* pCierra = static_cast<const char*>(
        std::memchr(w + iAbre + 1, ')', static_cast<std::size_t>(iLargo - iAbre - 1)));
    if (pCierra == nullptr) continue;
    const int iCierra = static_cast<int>(pCierra - w);
    // One slot for this group and one still free for the top level.
    if (iUltimaSubExpr >= kMaxSubExpr - 1) return false;
    const std::string_view sGrupo =
        Medio(std::string_view(w, static_cast<std::size_t>(iLargo)), iAbre + 2, iCierra);
    if (sGrupo.size() > kLargoSubExpr) return false;
    Copiar(sSubExpr[iUltimaSubExpr], sGrupo);
    iLargo = Insertar(w, iLargo, Nombre(iUltimaSubExpr), iAbre, iCierra + 2);
    ++iUltimaSubExpr;
  }
  if (iLargo > kLargoSubExpr) return false;
  Copiar(sSubExpr[iUltimaSubExpr], std::string_view(w, static_cast<std::size_t>(iLargo)));
  return true;
}

bool Evaluador::AjustarSubExpr() {
  char* sArriba = sSubExpr[iUltimaSubExpr];
  const std::string_view sSinCentinela = Derecha(sArriba, 2);
  std::memmove(sArriba, sSinCentinela.data(), sSinCentinela.size() + 1);
  // A leading "-" becomes "0-"; no other leading operator is treated.
  for (int i = 0; i <= iUltimaSubExpr; ++i) {
    char* s = sSubExpr[i];
    if (s[0] != '-') continue;
    const std::size_t iLargo = std::strlen(s);
    if (iLargo + 1 > kLargoSubExpr) return false;
    std::memmove(s + 1, s, iLargo + 1);
    s[0] = '0';
  }
  return true;
}

bool Evaluador::SepararSubExpr(const char* t, int i) {
  int k = 0;  // operands
  int j = 0;  // operators
  for (const char* p = t; *p != '\0'; ++p) {
    if (EsOperador(*p)) {
      if (j >= kMaxOperandos - 1) return false;  // leave room for "F"
      cOperadores[i][j++] = *p;
      continue;
    }
    if (k >= kMaxOperandos) return false;
    if (*p == '@') {
      // The name that follows is the operand; at the very end there is none.
      sOperandos[i][k++] = p[1];
      if (p[1] == '\0') break;
      ++p;
    } else {
      sOperandos[i][k++] = *p;
    }
  }
  cOperadores[i][j] = 'F';
  iNumOperandos[i] = static_cast<std::uint8_t>(k);
  return true;
}

bool Evaluador::Separar() {
  for (int i = 0; i <= iUltimaSubExpr; ++i) {
    if (!SepararSubExpr(sSubExpr[i], i)) return false;
  }
  return true;
}

bool Evaluador::Preparar() {
  int iPaso = 0;
  for (int i = 0; i <= iUltimaSubExpr; ++i) {
    iPrimerPaso[i] = static_cast<std::uint8_t>(iPaso);
    const char* cMarcas = cOperadores[i];
    const int L = static_cast<int>(
        static_cast<const char*>(std::memchr(cMarcas, 'F', kMaxOperandos)) - cMarcas);
    if (iPaso + L + 1 > kMaxPasos) return false;
    for (int g = 0; g <= L; ++g) {
      Paso& oPaso = aPasos[iPaso++];
      const char cAntes = g == 0 ? '\0' : cMarcas[g - 1];
      switch (cAntes) {
        case '\0': oPaso.iUnion = kPrimero; break;
        case '+': oPaso.iUnion = kMas; break;
        case '-': oPaso.iUnion = kMenos; break;
        case '*': oPaso.iUnion = kPor; break;
        case '/': oPaso.iUnion = kEntre; break;
        default: oPaso.iUnion = kSalta; break;  // "^"
      }
      // A missing operand, and a name of no sub-expression computed before
      // this one, read 0.
      oPaso.iCelda = kCeldaDigito;
      if (g >= iNumOperandos[i]) continue;
      const char c = sOperandos[i][g];
      if (c >= '0' && c <= '9') {
        oPaso.iCelda = static_cast<std::uint8_t>(kCeldaDigito + (c - '0'));
      } else if (c == 'x') {
        oPaso.iCelda = kCeldaX;
      } else if (c == 'y') {
        oPaso.iCelda = kCeldaY;
      } else if (c != '.' && c - 'A' >= 0 && c - 'A' < i) {
        oPaso.iCelda = static_cast<std::uint8_t>(c - 'A');
      }
    }
  }
  iPrimerPaso[iUltimaSubExpr + 1] = static_cast<std::uint8_t>(iPaso);
  return true;
}

void Evaluador::Rechazar() {
  bRechazado = 1;
  iUltimaSubExpr = 0;
  std::memset(sSubExpr, 0, sizeof sSubExpr);
  cOperadores[0][0] = 'F';
  iNumOperandos[0] = 0;
  Preparar();
}

float Evaluador::Compilar(char* sTexto, float x, float y) {
  iUltimaSubExpr = 0;
  bRechazado = 0;
  std::memset(sSubExpr, 0, sizeof sSubExpr);
  Minusculas(sTexto);
  Depurar(sTexto);

  const std::size_t iLargo = std::strlen(sTexto);
  char w[kLargoTrabajo + 1];
  if (iLargo + 1 > kLargoTrabajo) {
    Rechazar();
  } else {
    w[0] = '@';  // the sentinel puts every parenthesis at position 2 or later
    std::memcpy(w + 1, sTexto, iLargo + 1);
    if (!Descomponer(w, static_cast<int>(iLargo) + 1) || !AjustarSubExpr() || !Separar() ||
        !Preparar()) {
      Rechazar();
    }
  }
  float v = Evaluar(x, y);
  if (bError != 0) {
    v = 0.0F;
    bError = 0;
  }
  return v;
}

float Evaluador::Compilar(std::string& sTexto, float x, float y) {
  const float v = Compilar(sTexto.data(), x, y);
  sTexto.resize(std::strlen(sTexto.c_str()));
  return v;
}

double Evaluador::EvaluarSubExpr(int i, const float* fTrabajo, std::uint8_t& bFallo) const {
  // Quotient chains make factors, factors multiply into terms (each in
  // single precision, left to right), and the terms are summed in double
  // precision: the same operations, in the same order, as working every
  // division first, then every multiplication, then the sum. A product
  // starts at 1 and a sum at -0, which change no factor and no first term;
  // a term's sign is exact as a factor of +1 or -1.
  const Paso* p = aPasos + iPrimerPaso[i];
  const Paso* const pFin = aPasos + iPrimerPaso[i + 1];
  double fSuma = -0.0;
  double fSigno = 1.0;
  float fProducto = 1.0F;
  float fFactor = fTrabajo[p->iCelda];
  const auto SumarTermino = [&] {
    if (fSigno != 0.0) fSuma += fSigno * static_cast<double>(fProducto * fFactor);
  };
  for (++p; p < pFin; ++p) {
    const float v = fTrabajo[p->iCelda];
    if (p->iUnion == kEntre) {
      if (!(v < 0.0F || v > 0.0F)) {  // 0 of either sign, or not a number
        bFallo = 1;
        return 0.0;
      }
      fFactor = fFactor / v;
    } else if (p->iUnion == kPor) {
      fProducto = fProducto * fFactor;
      fFactor = v;
    } else {  // a new term; after "^" the sum passes over it
      SumarTermino();
      fSigno = p->iUnion == kMas ? 1.0 : p->iUnion == kMenos ? -1.0 : 0.0;
      fProducto = 1.0F;
      fFactor = v;
    }
  }
  SumarTermino();
  return fSuma;
}

float Evaluador::Calcular(float x, float y, float* fTrabajo, std::uint8_t& bFallo) const {
  bFallo = 0;
  fTrabajo[kCeldaX] = x;
  fTrabajo[kCeldaY] = y;
  std::memcpy(fTrabajo + kCeldaDigito, kDigitos, sizeof kDigitos);
  // Every sub-expression is computed, also after one of them failed.
  for (int i = 0; i <= iUltimaSubExpr; ++i) {
    fTrabajo[i] = static_cast<float>(EvaluarSubExpr(i, fTrabajo, bFallo));
  }
  return bFallo != 0 ? 0.0F : fTrabajo[iUltimaSubExpr];
}

void Evaluador::CalcularPuntos(const float* x, const float* y, std::size_t n,
                               float* fResultado) const {
  EvaluarPuntos({aPasos, iPrimerPaso, iUltimaSubExpr + 1}, x, y, n, fResultado);
}

void Evaluador::SumarDentro(const Rectangulo& oRectangulo, const std::uint32_t* x,
                            const std::uint32_t* y, std::size_t n, float* fSuma) const {
  quimeral::SumarDentro({aPasos, iPrimerPaso, iUltimaSubExpr + 1}, oRectangulo, x, y, n, fSuma);
}

}  // namespace quimeral
