// The batch kernel's body, compiled once for each instruction set: a file
// that includes it defines QUIMERAL_NUCLEO (the name of its namespace and of
// its entry point) and QUIMERAL_CARRILES (points worked side by side, a
// whole number of the set's vectors) and gets its own compiler flags.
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

#if !defined(QUIMERAL_NUCLEO) || !defined(QUIMERAL_CARRILES)
#error "define QUIMERAL_NUCLEO and QUIMERAL_CARRILES before including expr/nucleo_cuerpo.h"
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

[[gnu::always_inline]] inline void Sumar(Doble& fSuma, double fSigno, Flotantes v) {
  const Medios vBaja = __builtin_shufflevector(v, v, QUIMERAL_BAJA);
  const Medios vAlta = __builtin_shufflevector(v, v, QUIMERAL_ALTA);
  fSuma.vBaja += fSigno * __builtin_convertvector(vBaja, Dobles);
  fSuma.vAlta += fSigno * __builtin_convertvector(vAlta, Dobles);
}

[[gnu::always_inline]] inline void Redondear(const Doble& fSuma, Flotantes& v) {
  const Medios vBaja = __builtin_convertvector(fSuma.vBaja, Medios);
  const Medios vAlta = __builtin_convertvector(fSuma.vAlta, Medios);
  v = __builtin_shufflevector(vBaja, vAlta, QUIMERAL_TODAS);
}

// A cast between vectors of one size keeps the bits (a GCC vector rule).
#define QUIMERAL_BITS(T, v) ((T)(v))

// Vectors worked side by side at every step, so that the step's decoding
// serves them all and their chains of operations overlap.
constexpr int kVectores = 4;
constexpr std::size_t kPorPasada = kCarriles * kVectores;
using Fila = Flotantes[kVectores];

#define QUIMERAL_CADA_VECTOR _Pragma("GCC unroll 4") for (int j = 0; j < kVectores; ++j)

// One sub-expression at every lane: quotient chains make factors, factors
// multiply into terms in single precision, terms are summed in double
// precision, each step the one Evaluador::EvaluarSubExpr takes. A lane
// whose division failed goes on with a divisor of 1, harmlessly: its
// formula is worth 0 whatever follows, and bFalla remembers it.
[[gnu::always_inline]] inline void SubExpr(const Paso* p, const Paso* pFin, const Fila* vCeldas,
                                           const Doble& vMenosCero, Fila& vValor, Fila& bFalla) {
  const Flotantes kUnos = Flotantes{} + 1.0F;
  const Flotantes kCeros = Flotantes{};
  Doble fSuma[kVectores];
  Fila fProducto;
  Fila fFactor;
  QUIMERAL_CADA_VECTOR {
    fSuma[j] = vMenosCero;  // which changes no first term
    fProducto[j] = kUnos;
    fFactor[j] = vCeldas[p->iCelda][j];
  }
  double fSigno = 1.0;
  for (++p; p < pFin; ++p) {
    const Fila& v = vCeldas[p->iCelda];
    if (p->iUnion == kEntre) {
      QUIMERAL_CADA_VECTOR {
        // 0 of either sign, or not a number
        const Mascara bCero = ~((v[j] < kCeros) | (v[j] > kCeros));
        bFalla[j] = QUIMERAL_BITS(Flotantes, QUIMERAL_BITS(Mascara, bFalla[j]) | bCero);
        const Flotantes fDivisor =
            QUIMERAL_BITS(Flotantes, (QUIMERAL_BITS(Mascara, v[j]) & ~bCero) |
                                         (QUIMERAL_BITS(Mascara, kUnos) & bCero));
        fFactor[j] = fFactor[j] / fDivisor;
      }
    } else if (p->iUnion == kPor) {
      QUIMERAL_CADA_VECTOR {
        fProducto[j] = fProducto[j] * fFactor[j];
        fFactor[j] = v[j];
      }
    } else {  // a new term; after "^" the sum passes over it
      if (fSigno != 0.0) {
        QUIMERAL_CADA_VECTOR Sumar(fSuma[j], fSigno, fProducto[j] * fFactor[j]);
      }
      fSigno = p->iUnion == kMas ? 1.0 : p->iUnion == kMenos ? -1.0 : 0.0;
      QUIMERAL_CADA_VECTOR {
        fProducto[j] = kUnos;
        fFactor[j] = v[j];
      }
    }
  }
  if (fSigno != 0.0) {
    QUIMERAL_CADA_VECTOR Sumar(fSuma[j], fSigno, fProducto[j] * fFactor[j]);
  }
  QUIMERAL_CADA_VECTOR Redondear(fSuma[j], vValor[j]);
}

}  // namespace

void EvaluarPuntos(const ProgramaLote& oPrograma, const float* x, const float* y, std::size_t n,
                   float* fResultado) {
  // The working cells of Evaluador::Calcular, each a row of vectors.
  Fila vCeldas[kCeldasTrabajo];
  for (int d = 0; d < 10; ++d) {
    QUIMERAL_CADA_VECTOR vCeldas[kCeldaDigito + d][j] = Flotantes{} + static_cast<float>(d);
  }
  const Doble vMenosCero = {-Dobles{}, -Dobles{}};
  const int iArriba = oPrograma.iSubExprs - 1;
  for (std::size_t b = 0; b < n; b += kPorPasada) {
    const std::size_t iCuantos = n - b < kPorPasada ? n - b : kPorPasada;
    if (iCuantos == kPorPasada) {
      __builtin_memcpy(&vCeldas[kCeldaX], x + b, sizeof(Fila));
      __builtin_memcpy(&vCeldas[kCeldaY], y + b, sizeof(Fila));
    } else {  // the lanes past the last point read x = y = 0 and are dropped
      float fX[kPorPasada] = {};
      float fY[kPorPasada] = {};
      for (std::size_t k = 0; k < iCuantos; ++k) {
        fX[k] = x[b + k];
        fY[k] = y[b + k];
      }
      __builtin_memcpy(&vCeldas[kCeldaX], fX, sizeof(Fila));
      __builtin_memcpy(&vCeldas[kCeldaY], fY, sizeof(Fila));
    }
    Fila bFalla = {};
    // Every sub-expression is computed, also after one of them failed.
    for (int i = 0; i <= iArriba; ++i) {
      SubExpr(oPrograma.pPasos + oPrograma.iPrimerPaso[i],
              oPrograma.pPasos + oPrograma.iPrimerPaso[i + 1], vCeldas, vMenosCero, vCeldas[i],
              bFalla);
    }
    float fValor[kPorPasada];
    QUIMERAL_CADA_VECTOR {
      const Flotantes v = QUIMERAL_BITS(Flotantes, QUIMERAL_BITS(Mascara, vCeldas[iArriba][j]) &
                                                       ~QUIMERAL_BITS(Mascara, bFalla[j]));
      __builtin_memcpy(fValor + j * kCarriles, &v, sizeof v);
    }
    if (iCuantos == kPorPasada) {
      __builtin_memcpy(fResultado + b, fValor, sizeof fValor);
    } else {
      for (std::size_t k = 0; k < iCuantos; ++k) fResultado[b + k] = fValor[k];
    }
  }
}

#undef QUIMERAL_CADA_VECTOR
}  // namespace QUIMERAL_NUCLEO
}  // namespace quimeral
