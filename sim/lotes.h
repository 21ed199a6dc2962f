// One thread's scratch for working out the environment sums and the type
// signs of many points at once: points that share a cell of the environments'
// grid share their candidate environments, so each candidate's formula is
// evaluated over all of them together, and likewise each type's formula over
// the sums of its materials. Every value is bit for bit the one worked out
// point by point.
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

 private:
  // piOrden_ lists 0 .. n - 1 by piClave_ (stably); afterwards key c's
  // entries start at piInicio_[c] and end at piFin_[c].
  void Ordenar(std::size_t n, std::size_t iClaves);
  struct Bloque;
  // The sums of entries piOrden_[iDesde .. iHasta), all in one cell.
  void SumarCelda(const Mundo& m, std::size_t iCelda, std::size_t iDesde, std::size_t iHasta);
  // Adds environment a's values to the sums of the points it holds.
  void Sumar(const Ambiente& a, Bloque& oBloque);
  // The signs of entries piOrden_[iDesde .. iHasta) (or iDesde .. iHasta
  // themselves when piOrden is null), all of type t.
  void Signos(const Mundo& m, std::uint32_t t, const std::uint32_t* piOrden, std::size_t iDesde,
              std::size_t iHasta);

  std::size_t iCapacidad_ = 0;
  Arreglo<std::uint32_t> piClave_;
  Arreglo<std::uint32_t> piOrden_;
  Arreglo<std::uint32_t> piInicio_;
  Arreglo<std::uint32_t> piFin_;
  TrabajoLote oLote_;
};

}  // namespace quimeral
