#include "expr/evaluador.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/texto.h"

namespace quimeral {

namespace {

// How a value joins the values before it in its sub-expression.
enum Union : std::uint8_t {
  kPrimero,  // opens the first term
  kMas,      // opens a term that is added
  kMenos,    // opens a term that is subtracted
  kSalta,    // opens a term that the sum passes over (after "^")
  kPor,      // opens the next factor of the term
  kEntre,    // divides the current factor
};

// What a step reads: sub-expressions 0 to kMaxSubExpr - 1, then these.
enum Fuente : std::uint8_t { kFuenteX = kMaxSubExpr, kFuenteY, kFuenteDigito };
static_assert(kFuenteDigito + 10 == kCeldasTrabajo);

constexpr float kDigitos[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// The values a step reads at the points of a batch: entry k * iPaso of
// pValores for point k, so that one constant serves every point.
struct Lectura {
  const float* pValores;
  std::size_t iPaso;
  float operator[](std::size_t k) const { return pValores[k * iPaso]; }
};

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
      oPaso.iFuente = kFuenteDigito;
      if (g >= iNumOperandos[i]) continue;
      const char c = sOperandos[i][g];
      if (c >= '0' && c <= '9') {
        oPaso.iFuente = static_cast<std::uint8_t>(kFuenteDigito + (c - '0'));
      } else if (c == 'x') {
        oPaso.iFuente = kFuenteX;
      } else if (c == 'y') {
        oPaso.iFuente = kFuenteY;
      } else if (c != '.' && c - 'A' >= 0 && c - 'A' < i) {
        oPaso.iFuente = static_cast<std::uint8_t>(c - 'A');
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

template <std::size_t kPuntos>
void Evaluador::EvaluarSubExpr(int i, const float* x, const float* y, std::size_t iPuntos,
                               float* fTrabajo, std::uint8_t* bFallo) const {
  const std::size_t n = kPuntos != 0 ? kPuntos : iPuntos;
  // Quotient chains make factors, factors multiply into terms (each in
  // single precision, left to right), and the terms are summed in double
  // precision: the same operations, in the same order, as working every
  // division first, then every multiplication, then the sum. A product
  // starts at 1 and a sum at -0, which change no factor and no first term;
  // a term's sign is exact as a factor of +1 or -1. Every step is applied to
  // all the points before the next, so their chains of operations overlap.
  // After a failed division a point's later operations are idle work: the
  // sub-expression is 0 there.
  const auto Leer = [&](const Paso& oPaso) -> Lectura {
    // One point keeps x, y and the digits in its working storage, after the
    // sub-expressions: a single load, with no choice to make.
    if (kPuntos == 1 || oPaso.iFuente < kMaxSubExpr) return {fTrabajo + oPaso.iFuente * n, 1};
    if (oPaso.iFuente == kFuenteX) return {x, 1};
    if (oPaso.iFuente == kFuenteY) return {y, 1};
    return {kDigitos + (oPaso.iFuente - kFuenteDigito), 0};
  };
  double fSuma[kLote];
  float fProducto[kLote];
  float fFactor[kLote];
  std::uint8_t bFalla[kLote];
  const auto SumarTerminos = [&](double fSigno) {
    if (fSigno == 0.0) return;  // after "^" the sum passes over the term
    for (std::size_t k = 0; k < n; ++k) {
      fSuma[k] += fSigno * static_cast<double>(fProducto[k] * fFactor[k]);
    }
  };

  const Paso* p = aPasos + iPrimerPaso[i];
  const Paso* const pFin = aPasos + iPrimerPaso[i + 1];
  const Lectura oPrimero = Leer(*p);
  for (std::size_t k = 0; k < n; ++k) {
    fSuma[k] = -0.0;
    fProducto[k] = 1.0F;
    fFactor[k] = oPrimero[k];
    bFalla[k] = 0;
  }
  double fSigno = 1.0;
  for (++p; p < pFin; ++p) {
    const Lectura v = Leer(*p);
    if (p->iUnion == kEntre) {
      for (std::size_t k = 0; k < n; ++k) {
        // A divisor of 0 (of either sign) or not a number fails.
        bFalla[k] |= static_cast<std::uint8_t>(!(v[k] < 0.0F || v[k] > 0.0F));
        fFactor[k] = fFactor[k] / v[k];
      }
    } else if (p->iUnion == kPor) {
      for (std::size_t k = 0; k < n; ++k) {
        fProducto[k] = fProducto[k] * fFactor[k];
        fFactor[k] = v[k];
      }
    } else {  // a new term
      SumarTerminos(fSigno);
      fSigno = p->iUnion == kMas ? 1.0 : p->iUnion == kMenos ? -1.0 : 0.0;
      for (std::size_t k = 0; k < n; ++k) {
        fProducto[k] = 1.0F;
        fFactor[k] = v[k];
      }
    }
  }
  SumarTerminos(fSigno);
  float* fValor = fTrabajo + static_cast<std::size_t>(i) * n;
  for (std::size_t k = 0; k < n; ++k) {
    fValor[k] = bFalla[k] != 0 ? 0.0F : static_cast<float>(fSuma[k]);
    bFallo[k] |= bFalla[k];
  }
}

template <std::size_t kPuntos>
void Evaluador::CalcularPuntos(const float* x, const float* y, std::size_t iPuntos, float* fTrabajo,
                               std::uint8_t* bFallo, float* fResultado) const {
  const std::size_t n = kPuntos != 0 ? kPuntos : iPuntos;
  std::fill_n(bFallo, n, std::uint8_t{0});
  // Every sub-expression is computed, also after one of them failed.
  for (int i = 0; i <= iUltimaSubExpr; ++i) {
    EvaluarSubExpr<kPuntos>(i, x, y, n, fTrabajo, bFallo);
  }
  const float* fArriba = fTrabajo + static_cast<std::size_t>(iUltimaSubExpr) * n;
  for (std::size_t k = 0; k < n; ++k) fResultado[k] = bFallo[k] != 0 ? 0.0F : fArriba[k];
}

float Evaluador::Calcular(float x, float y, float* fTrabajo, std::uint8_t& bFallo) const {
  fTrabajo[kFuenteX] = x;
  fTrabajo[kFuenteY] = y;
  std::memcpy(fTrabajo + kFuenteDigito, kDigitos, sizeof kDigitos);
  float fResultado = 0.0F;
  CalcularPuntos<1>(&x, &y, 1, fTrabajo, &bFallo, &fResultado);
  return fResultado;
}

void Evaluador::CalcularLote(const float* x, const float* y, std::size_t n, float* fTrabajo,
                             std::uint8_t* bFallo, float* fResultado) const {
  CalcularPuntos<0>(x, y, n, fTrabajo, bFallo, fResultado);
}

}  // namespace quimeral
