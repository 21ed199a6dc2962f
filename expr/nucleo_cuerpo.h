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

// One sub-expression at every lane: quotient chains make factors, factors
// multiply into terms in single precision, terms are summed in double
// precision, each step the one Evaluador::EvaluarSubExpr takes. A lane
// whose division failed goes on with a divisor of 1, harmlessly: its
// formula is worth 0 whatever follows, and bFalla remembers it.
[[gnu::always_inline]] inline void SubExpr(const Paso* p, const Paso* pFin,
                                           const Flotantes* vCeldas, const Doble& vMenosCero,
                                           Flotantes& vValor, Mascara& bFalla) {
  const Flotantes kUnos = Flotantes{} + 1.0F;
  const Flotantes kCeros = Flotantes{};
  Doble fSuma = vMenosCero;  // which changes no first term
  double fSigno = 1.0;
  Flotantes fProducto = kUnos;
  Flotantes fFactor = vCeldas[p->iCelda];
  for (++p; p < pFin; ++p) {
    const Flotantes v = vCeldas[p->iCelda];
    if (p->iUnion == kEntre) {
      // 0 of either sign, or not a number
      const Mascara bCero = ~((v < kCeros) | (v > kCeros));
      bFalla |= bCero;
      const Flotantes fDivisor =
          QUIMERAL_BITS(Flotantes, (QUIMERAL_BITS(Mascara, v) & ~bCero) |
                                       (QUIMERAL_BITS(Mascara, kUnos) & bCero));
      fFactor = fFactor / fDivisor;
    } else if (p->iUnion == kPor) {
      fProducto = fProducto * fFactor;
      fFactor = v;
    } else {  // a new term; after "^" the sum passes over it
      if (fSigno != 0.0) Sumar(fSuma, fSigno, fProducto * fFactor);
      fSigno = p->iUnion == kMas ? 1.0 : p->iUnion == kMenos ? -1.0 : 0.0;
      fProducto = kUnos;
      fFactor = v;
    }
  }
  if (fSigno != 0.0) Sumar(fSuma, fSigno, fProducto * fFactor);
  Redondear(fSuma, vValor);
}

}  // namespace

void EvaluarPuntos(const ProgramaLote& oPrograma, const float* x, const float* y, std::size_t n,
                   float* fResultado) {
  // The working cells of Evaluador::Calcular, each a vector of lanes.
  Flotantes vCeldas[kCeldasTrabajo];
  for (int d = 0; d < 10; ++d) vCeldas[kCeldaDigito + d] = Flotantes{} + static_cast<float>(d);
  const Doble vMenosCero = {-Dobles{}, -Dobles{}};
  const int iArriba = oPrograma.iSubExprs - 1;
  for (std::size_t b = 0; b < n; b += kCarriles) {
    const std::size_t iCuantos = n - b < kCarriles ? n - b : kCarriles;
    if (iCuantos == kCarriles) {
      __builtin_memcpy(&vCeldas[kCeldaX], x + b, sizeof(Flotantes));
      __builtin_memcpy(&vCeldas[kCeldaY], y + b, sizeof(Flotantes));
    } else {  // the lanes past the last point read x = y = 0 and are dropped
      vCeldas[kCeldaX] = vCeldas[kCeldaY] = Flotantes{};
      for (std::size_t k = 0; k < iCuantos; ++k) {
        vCeldas[kCeldaX][k] = x[b + k];
        vCeldas[kCeldaY][k] = y[b + k];
      }
    }
    Mascara bFalla = {};
    // Every sub-expression is computed, also after one of them failed.
    for (int i = 0; i <= iArriba; ++i) {
      SubExpr(oPrograma.pPasos + oPrograma.iPrimerPaso[i],
              oPrograma.pPasos + oPrograma.iPrimerPaso[i + 1], vCeldas, vMenosCero, vCeldas[i],
              bFalla);
    }
    const Flotantes fValor =
        QUIMERAL_BITS(Flotantes, QUIMERAL_BITS(Mascara, vCeldas[iArriba]) & ~bFalla);
    if (iCuantos == kCarriles) {
      __builtin_memcpy(fResultado + b, &fValor, sizeof(Flotantes));
    } else {
      for (std::size_t k = 0; k < iCuantos; ++k) fResultado[b + k] = fValor[k];
    }
  }
}

#undef QUIMERAL_BITS
#undef QUIMERAL_BAJA
#undef QUIMERAL_ALTA
#undef QUIMERAL_TODAS

}  // namespace QUIMERAL_NUCLEO
}  // namespace quimeral
