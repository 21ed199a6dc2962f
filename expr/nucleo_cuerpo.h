// The batch kernel's body, compiled once for each instruction set: a file
// that includes it defines QUIMERAL_NUCLEO (the name of its namespace and of
// its entry point), QUIMERAL_CARRILES (the floats of one of the set's
// vectors: 4, 8 or 16) and QUIMERAL_ANCHAS (vectors worked side by side in a
// wide pass), and gets its own compiler flags.
//
// The points go through in groups of QUIMERAL_CARRILES as GCC vectors, each
// operation applied to every lane with the very rounding of the same
// operation on one float or double, in the order Evaluador::Calcular applies
// them. The file calls nothing it does not define (no library function, no
// inline function of another header), so no code compiled for a wider set
// can be shared with, and run by, the generic kernel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "expr/programa_lote.h"

#if defined(__SSE2__)
// Its functions are always inlined: none is shared with another kernel.
#include <immintrin.h>
#endif

#if !defined(QUIMERAL_NUCLEO) || !defined(QUIMERAL_CARRILES) || !defined(QUIMERAL_ANCHAS)
#error "define QUIMERAL_NUCLEO, QUIMERAL_CARRILES and QUIMERAL_ANCHAS before including this"
#endif

namespace quimeral {
namespace QUIMERAL_NUCLEO {
namespace {

constexpr std::size_t kCarriles = QUIMERAL_CARRILES;
// Float lanes fill one vector register; their doubles fill two, each of the
// lanes of one half.
using Flotantes = float __attribute__((vector_size(kCarriles * sizeof(float))));
using Medios = float __attribute__((vector_size(kCarriles / 2 * sizeof(float))));
using Dobles = double __attribute__((vector_size(kCarriles / 2 * sizeof(double))));
using Mascara = std::int32_t __attribute__((vector_size(kCarriles * sizeof(std::int32_t))));

#if QUIMERAL_CARRILES == 4
#define QUIMERAL_BAJA 0, 1
#define QUIMERAL_ALTA 2, 3
#define QUIMERAL_TODAS 0, 1, 2, 3
#elif QUIMERAL_CARRILES == 8
#define QUIMERAL_BAJA 0, 1, 2, 3
#define QUIMERAL_ALTA 4, 5, 6, 7
#define QUIMERAL_TODAS 0, 1, 2, 3, 4, 5, 6, 7
#elif QUIMERAL_CARRILES == 16
#define QUIMERAL_BAJA 0, 1, 2, 3, 4, 5, 6, 7
#define QUIMERAL_ALTA 8, 9, 10, 11, 12, 13, 14, 15
#define QUIMERAL_TODAS 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
#else
#error "QUIMERAL_CARRILES is 4, 8 or 16"
#endif

// A value held in double precision in two halves.
struct Doble {
  Dobles vBaja;
  Dobles vAlta;
};

// The lanes of v in double precision, each half in its own vector. GCC
// converts a whole vector in pieces narrower than the set's registers, so
// each set's own conversions are named (for AVX-512 their zero-masked forms,
// which read no undefined register).
[[gnu::always_inline]] inline Doble Ensanchar(Flotantes v) {
#if defined(__SSE2__) && QUIMERAL_CARRILES == 4
  return {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))};
#else
  const Medios vBaja = __builtin_shufflevector(v, v, QUIMERAL_BAJA);
  const Medios vAlta = __builtin_shufflevector(v, v, QUIMERAL_ALTA);
#if defined(__AVX512F__) && QUIMERAL_CARRILES == 16
  return {_mm512_maskz_cvtps_pd(0xFF, vBaja), _mm512_maskz_cvtps_pd(0xFF, vAlta)};
#elif defined(__AVX__) && QUIMERAL_CARRILES == 8
  return {_mm256_cvtps_pd(vBaja), _mm256_cvtps_pd(vAlta)};
#else
  return {__builtin_convertvector(vBaja, Dobles), __builtin_convertvector(vAlta, Dobles)};
#endif
#endif
}

// Each lane of d rounded to single precision.
[[gnu::always_inline]] inline Flotantes Estrechar(const Doble& d) {
#if defined(__SSE2__) && QUIMERAL_CARRILES == 4
  return _mm_movelh_ps(_mm_cvtpd_ps(d.vBaja), _mm_cvtpd_ps(d.vAlta));
#else
#if defined(__AVX512F__) && QUIMERAL_CARRILES == 16
  const Medios vBaja = _mm512_maskz_cvtpd_ps(0xFF, d.vBaja);
  const Medios vAlta = _mm512_maskz_cvtpd_ps(0xFF, d.vAlta);
#elif defined(__AVX__) && QUIMERAL_CARRILES == 8
  const Medios vBaja = _mm256_cvtpd_ps(d.vBaja);
  const Medios vAlta = _mm256_cvtpd_ps(d.vAlta);
#else
  const Medios vBaja = __builtin_convertvector(d.vBaja, Medios);
  const Medios vAlta = __builtin_convertvector(d.vAlta, Medios);
#endif
  return __builtin_shufflevector(vBaja, vAlta, QUIMERAL_TODAS);
#endif
}

// fSuma + fSigno * v, fSigno +1 or -1; a product by +1 changes no bit of
// any double, so it is left out.
[[gnu::always_inline]] inline void Sumar(Doble& fSuma, double fSigno, Flotantes v) {
  const Doble d = Ensanchar(v);
  if (fSigno > 0.0) {
    fSuma.vBaja += d.vBaja;
    fSuma.vAlta += d.vAlta;
    return;
  }
  fSuma.vBaja += fSigno * d.vBaja;
  fSuma.vAlta += fSigno * d.vAlta;
}

[[gnu::always_inline]] inline void Redondear(const Doble& fSuma, Flotantes& v) {
  v = Estrechar(fSuma);
}

// A cast between vectors of one size keeps the bits (a GCC vector rule).
#define QUIMERAL_BITS(T, v) ((T)(v))

// The working cells of Evaluador::Calcular, each a row of kV vectors: the
// sub-expressions' values, x, y and the digits.
template <int kV>
struct Celdas {
  Flotantes v[kCeldasTrabajo][kV];
  Celdas() {
    for (int d = 0; d < 10; ++d) {
      for (int j = 0; j < kV; ++j) v[kCeldaDigito + d][j] = Flotantes{} + static_cast<float>(d);
    }
  }
};

#define QUIMERAL_CADA_VECTOR _Pragma("GCC unroll 4") for (int j = 0; j < kV; ++j)

// One sub-expression's running values at every lane: quotient chains make
// factors, factors multiply into terms in single precision, terms are summed
// in double precision, each step the one Evaluador::EvaluarSubExpr takes.
// A lane whose division failed goes on with a divisor of 1, harmlessly: its
// formula is worth 0 whatever follows, and bFalla remembers it.
template <int kV>
struct Termino {
  Doble fSuma[kV];
  Flotantes fProducto[kV];
  Flotantes fFactor[kV];
  double fSigno = 1.0;

  [[gnu::always_inline]] explicit Termino(const Flotantes (&v)[kV]) {
    QUIMERAL_CADA_VECTOR {
      fSuma[j] = {-Dobles{}, -Dobles{}};  // -0, which changes no first term
      fProducto[j] = Flotantes{} + 1.0F;
      fFactor[j] = v[j];
    }
  }
  [[gnu::always_inline]] void Dividir(const Flotantes (&v)[kV], Mascara (&bFalla)[kV]) {
    const Flotantes kUnos = Flotantes{} + 1.0F;
    const Flotantes kCeros = Flotantes{};
    QUIMERAL_CADA_VECTOR {
      // 0 of either sign, or not a number
      const Mascara bCero = ~((v[j] < kCeros) | (v[j] > kCeros));
      bFalla[j] |= bCero;
      const Flotantes fDivisor =
          QUIMERAL_BITS(Flotantes, (QUIMERAL_BITS(Mascara, v[j]) & ~bCero) |
                                       (QUIMERAL_BITS(Mascara, kUnos) & bCero));
      fFactor[j] = fFactor[j] / fDivisor;
    }
  }
  [[gnu::always_inline]] void Multiplicar(const Flotantes (&v)[kV]) {
    QUIMERAL_CADA_VECTOR {
      fProducto[j] = fProducto[j] * fFactor[j];
      fFactor[j] = v[j];
    }
  }
  // After "^" the sign is 0 and the sum passes over the term.
  [[gnu::always_inline]] void SumarTermino() {
    if (fSigno == 0.0) return;
    QUIMERAL_CADA_VECTOR Sumar(fSuma[j], fSigno, fProducto[j] * fFactor[j]);
  }
  [[gnu::always_inline]] void NuevoTermino(const Flotantes (&v)[kV], std::uint8_t iUnion) {
    SumarTermino();
    fSigno = iUnion == kMas ? 1.0 : iUnion == kMenos ? -1.0 : 0.0;
    QUIMERAL_CADA_VECTOR {
      fProducto[j] = Flotantes{} + 1.0F;
      fFactor[j] = v[j];
    }
  }
};

// Sub-expression p .. pFin at every lane into vValor.
template <int kV>
[[gnu::always_inline]] inline void SubExpr(const Paso* p, const Paso* pFin, Celdas<kV>& c,
                                           Flotantes (&vValor)[kV], Mascara (&bFalla)[kV]) {
  Termino<kV> t(c.v[p->iCelda]);
  for (++p; p < pFin; ++p) {
    const Flotantes(&v)[kV] = c.v[p->iCelda];
    if (p->iUnion == kEntre) {
      t.Dividir(v, bFalla);
    } else if (p->iUnion == kPor) {
      t.Multiplicar(v);
    } else {
      t.NuevoTermino(v, p->iUnion);
    }
  }
  t.SumarTermino();
  QUIMERAL_CADA_VECTOR Redondear(t.fSuma[j], vValor[j]);
}

// The formula at the lanes of c's x and y cells into vValor: 0 where some
// division failed. Every sub-expression is computed, also after one of them
// failed.
template <int kV>
[[gnu::always_inline]] inline void Pasada(const ProgramaLote& o, Celdas<kV>& c,
                                          Flotantes (&vValor)[kV]) {
  Mascara bFalla[kV] = {};
  const int iArriba = o.iSubExprs - 1;
  for (int i = 0; i <= iArriba; ++i) {
    SubExpr<kV>(o.pPasos + o.iPrimerPaso[i], o.pPasos + o.iPrimerPaso[i + 1], c, c.v[i], bFalla);
  }
  QUIMERAL_CADA_VECTOR {
    vValor[j] = QUIMERAL_BITS(Flotantes, QUIMERAL_BITS(Mascara, c.v[iArriba][j]) & ~bFalla[j]);
  }
}

// Vectors of a wide pass: enough to hide each step's decoding and the
// operations' latencies, few enough to stay in the set's registers.
constexpr int kAnchas = QUIMERAL_ANCHAS;

// Passes of kAnchas vectors while the points last, then one pass of as few
// vectors as hold the rest (1, 2 or kAnchas, the last lanes padding): a
// pass's cost is mostly the decoding of its steps, whatever its width.
// Hacer(b, iCuantos, c) loads points b to b + iCuantos into the cells c,
// calls Pasada and keeps what it gives for those points.
template <typename F>
[[gnu::always_inline]] inline void Recorrer(std::size_t n, F&& Hacer) {
  constexpr std::size_t kAncha = kAnchas * kCarriles;
  const std::size_t iResto = n % kAncha;
  if (n - iResto > 0 || iResto > 2 * kCarriles) {
    Celdas<kAnchas> c;
    std::size_t b = 0;
    for (; b + kAncha <= n; b += kAncha) Hacer(b, kAncha, c);
    if (iResto > 2 * kCarriles) Hacer(b, iResto, c);
    if (iResto > 2 * kCarriles || iResto == 0) return;
  }
  if (iResto == 0) return;
  const std::size_t b = n - iResto;
  if (iResto <= kCarriles) {
    Celdas<1> c;
    Hacer(b, iResto, c);
  } else {
    Celdas<2> c;
    Hacer(b, iResto, c);
  }
}

// Points b to b + iCuantos of p into the vectors v, the rest of the lanes 0.
template <typename T, typename V, int kV>
[[gnu::always_inline]] inline void Cargar(const T* p, std::size_t b, std::size_t iCuantos,
                                          V (&v)[kV]) {
  if (iCuantos == kV * kCarriles) {
    __builtin_memcpy(&v, p + b, sizeof v);
    return;
  }
  T fRelleno[kV * kCarriles] = {};
  for (std::size_t k = 0; k < iCuantos; ++k) fRelleno[k] = p[b + k];
  __builtin_memcpy(&v, fRelleno, sizeof v);
}

// The vectors v into points b to b + iCuantos of p.
template <int kV>
[[gnu::always_inline]] inline void Guardar(const Flotantes (&v)[kV], std::size_t b,
                                           std::size_t iCuantos, float* p) {
  if (iCuantos == kV * kCarriles) {
    __builtin_memcpy(p + b, &v, sizeof v);
    return;
  }
  float fTodo[kV * kCarriles];
  __builtin_memcpy(fTodo, &v, sizeof v);
  for (std::size_t k = 0; k < iCuantos; ++k) p[b + k] = fTodo[k];
}

template <int kV>
[[gnu::always_inline]] inline void EvaluarPasada(const ProgramaLote& o, const float* x,
                                                 const float* y, std::size_t b,
                                                 std::size_t iCuantos, float* fResultado,
                                                 Celdas<kV>& c) {
  Cargar(x, b, iCuantos, c.v[kCeldaX]);
  Cargar(y, b, iCuantos, c.v[kCeldaY]);
  Flotantes vValor[kV];
  Pasada<kV>(o, c, vValor);
  Guardar<kV>(vValor, b, iCuantos, fResultado);
}

using Enteros = std::uint32_t __attribute__((vector_size(kCarriles * sizeof(std::uint32_t))));

template <int kV>
[[gnu::always_inline]] inline void SumarPasada(const ProgramaLote& o, const Rectangulo& r,
                                               const std::uint32_t* x, const std::uint32_t* y,
                                               std::size_t b, std::size_t iCuantos, float* fSuma,
                                               Celdas<kV>& c) {
  Enteros iX[kV];
  Enteros iY[kV];
  Flotantes vSuma[kV];
  Cargar(x, b, iCuantos, iX);
  Cargar(y, b, iCuantos, iY);
  Cargar(fSuma, b, iCuantos, vSuma);
  Mascara bDentro[kV];
  QUIMERAL_CADA_VECTOR {
    c.v[kCeldaX][j] = __builtin_convertvector(iX[j], Flotantes);
    c.v[kCeldaY][j] = __builtin_convertvector(iY[j], Flotantes);
    // Inside when x - iX1 <= iX2 - iX1 and likewise for y, in wrapping
    // unsigned arithmetic.
    bDentro[j] = ((iX[j] - r.iX1) <= (r.iX2 - r.iX1)) & ((iY[j] - r.iY1) <= (r.iY2 - r.iY1));
  }
  Flotantes vValor[kV];
  Pasada<kV>(o, c, vValor);
  // The sum changes only where the point is inside.
  QUIMERAL_CADA_VECTOR {
    const Flotantes vNueva = vSuma[j] + vValor[j];
    vSuma[j] = QUIMERAL_BITS(Flotantes, (QUIMERAL_BITS(Mascara, vNueva) & bDentro[j]) |
                                            (QUIMERAL_BITS(Mascara, vSuma[j]) & ~bDentro[j]));
  }
  Guardar<kV>(vSuma, b, iCuantos, fSuma);
}

}  // namespace

void EvaluarPuntos(const ProgramaLote& oPrograma, const float* x, const float* y, std::size_t n,
                   float* fResultado) {
  Recorrer(n, [&](std::size_t b, std::size_t iCuantos, auto& c) {
    EvaluarPasada(oPrograma, x, y, b, iCuantos, fResultado, c);
  });
}

void SumarDentro(const ProgramaLote& oPrograma, const Rectangulo& oRectangulo,
                 const std::uint32_t* x, const std::uint32_t* y, std::size_t n, float* fSuma) {
  Recorrer(n, [&](std::size_t b, std::size_t iCuantos, auto& c) {
    SumarPasada(oPrograma, oRectangulo, x, y, b, iCuantos, fSuma, c);
  });
}

#undef QUIMERAL_CADA_VECTOR
#undef QUIMERAL_BITS
#undef QUIMERAL_BAJA
#undef QUIMERAL_ALTA
#undef QUIMERAL_TODAS

}  // namespace QUIMERAL_NUCLEO
}  // namespace quimeral
