// One thread's scratch for working out the environment sums and the type
// signs of many points at once. Each environment's formula is evaluated over
// all the points it may hold together (the grid's cells it reaches),
// environment after environment in index order, so every point's sum adds
// the same values in the same order as the sum point by point; each type's
// formula likewise over the sums of its materials. Every value is bit for
// bit the one worked out point by point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/arreglo.h"
#include "expr/evaluador.h"
#include "sim/ambiente.h"

namespace quimeral {

struct Mundo;

class Lotes {
 public:
  // Room for n points; false when it cannot be had.
  bool Preparar(const Mundo& m, std::size_t n);

  // The points, filled by the caller, and their results.
  Arreglo<std::uint32_t> piX;
  Arreglo<std::uint32_t> piY;
  Arreglo<std::uint16_t> piTipo;
  Arreglo<float> fSuma;
  Arreglo<std::int8_t> iSigno;

  // fSuma[k] for k < n: the environment sum at (piX[k], piY[k]), that of
  // Mundo::ValorAmbientes. Needs the world's grid built.
  void SumarPorCeldas(const Mundo& m, std::size_t n);
  // iSigno[k] for k < n: the sign of type piTipo[k] at fSuma[k].
  void SignosPorTipo(const Mundo& m, std::size_t n);
  // iSigno[k] for k < n: the sign of type t at fSuma[k].
  void SignosDelTipo(const Mundo& m, std::uint32_t t, std::size_t n);

  // Sums one evaluation of a type's formula takes at most: enough to keep
  // the vector unit busy, few enough to stay in the first-level cache.
  static constexpr std::size_t kTanda = 256;

 private:
  // piOrden_ lists 0 .. n - 1 by piClave_ (stably); afterwards key c's
  // entries start at piInicio_[c] and end at piFin_[c].
  void Ordenar(std::size_t n, std::size_t iClaves);
  // Adds environment a's values to the sums of the points it holds, the
  // points in cell order.
  void SumarAmbiente(const Ambiente& a);
  // The signs of entries piOrden[iDesde .. iHasta) (or iDesde .. iHasta
  // themselves when piOrden is null), all of type t.
  void Signos(const Mundo& m, std::uint32_t t, const std::uint32_t* piOrden, std::size_t iDesde,
              std::size_t iHasta);

  // The batches' own grid over the environments' reach, of few columns, so
  // that an environment's points in one column are a long run, and many
  // rows, so that the run holds few points outside it. A rectangle drawn
  // from two random corners spans a third of the reach on average, three
  // columns of eight; the measured best on the benchmark worlds. Key
  // Columna(x) * kFilas + Fila(y), or kClaveFuera outside the reach.
  static constexpr std::uint32_t kColumnas = 8;
  static constexpr std::uint32_t kFilas = 128;
  static constexpr std::uint32_t kClaveFuera = kColumnas * kFilas;
  struct Rejilla {
    bool bVacia = true;  // no environment holds any point
    Rectangulo oAlcance{};
    // Column of x: (x - iX1) * iPorX >> 32, which grows with x and stays
    // below kColumnas; rows likewise.
    std::uint64_t iPorX = 0;
    std::uint64_t iPorY = 0;
    std::uint32_t Columna(std::uint32_t x) const {
      return static_cast<std::uint32_t>((std::uint64_t{x - oAlcance.iX1} * iPorX) >> 32);
    }
    std::uint32_t Fila(std::uint32_t y) const {
      return static_cast<std::uint32_t>((std::uint64_t{y - oAlcance.iY1} * iPorY) >> 32);
    }
    std::uint32_t Clave(std::uint32_t x, std::uint32_t y) const {
      if (bVacia || x - oAlcance.iX1 > oAlcance.iX2 - oAlcance.iX1 ||
          y - oAlcance.iY1 > oAlcance.iY2 - oAlcance.iY1) {
        return kClaveFuera;
      }
      return Columna(x) * kFilas + Fila(y);
    }
  };
  Rejilla oRejilla_;

  std::size_t iCapacidad_ = 0;
  Arreglo<std::uint32_t> piClave_;
  Arreglo<std::uint32_t> piOrden_;
  Arreglo<std::uint32_t> piInicio_;
  Arreglo<std::uint32_t> piFin_;
  // The sums of one type gathered for one evaluation: their places, their
  // values and the formula's values there.
  struct Tanda {
    std::size_t n = 0;
    std::uint32_t iLugar[kTanda];
    float fX[kTanda];
    float fValor[kTanda];
  };
  Tanda oTanda_;
};

}  // namespace quimeral
