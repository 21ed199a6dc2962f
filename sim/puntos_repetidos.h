// The distinct points of a world whose materials crowd a small box: each
// point's environment sum is worked out once, and when the pairs of a point
// and a type are few, each type's sign at each point once too. Worlds whose
// points are spread out are left alone (HaySumas() is false): there the
// search for repeats would cost more than the repeats save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/arreglo.h"
#include "sim/destino.h"

namespace quimeral {

struct Mundo;

class PuntosRepetidos {
 public:
  // Looks at the iMateriales materials of the organisms of oDestinos, with up
  // to iHilos threads. Memory that cannot be had leaves the points alone.
  void Construir(const Mundo& m, std::span<const Destino> oDestinos, std::size_t iMateriales,
                 std::size_t iHilos);

  bool HaySumas() const { return bSumas_; }
  bool HaySignos() const { return bSignos_; }

  // For the points of those materials only.
  float Suma(std::uint32_t x, std::uint32_t y) const { return fSumas_[Punto(x, y)]; }
  std::int8_t Signo(std::uint32_t x, std::uint32_t y, std::uint32_t t) const {
    return iSignos_[std::size_t{t} * iPuntos_ + Punto(x, y)];
  }

 private:
  std::size_t Casilla(std::uint32_t x, std::uint32_t y) const {
    return static_cast<std::size_t>(std::uint64_t{x - iX0_} * iAlto_ + (y - iY0_));
  }
  std::uint32_t Punto(std::uint32_t x, std::uint32_t y) const {
    return piPunto_[Casilla(x, y)] - 1;
  }

  bool Enumerar(const Mundo& m, std::span<const Destino> oDestinos, std::size_t iMateriales);
  void Sumar(const Mundo& m, std::size_t iHilos);
  void Firmar(const Mundo& m, std::size_t iHilos);

  bool bSumas_ = false;
  bool bSignos_ = false;
  std::uint32_t iX0_ = 0;
  std::uint32_t iY0_ = 0;
  std::uint64_t iAlto_ = 0;
  std::size_t iPuntos_ = 0;
  Arreglo<std::uint32_t> piPunto_;  // per cell of the box: 1 + its point's number, or 0
  Arreglo<std::uint32_t> piX_;      // the distinct points, in order of first use
  Arreglo<std::uint32_t> piY_;
  Arreglo<float> fSumas_;
  Arreglo<std::int8_t> iSignos_;  // type t at point p: entry t * iPuntos_ + p
};

}  // namespace quimeral
