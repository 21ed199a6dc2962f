// A formula at many points at once, on the widest vector unit the machine
// has. Every instruction set runs the same kernel source (expr/nucleo_cuerpo.h),
// so each gives, at every point, bit for bit what Evaluador::Calcular gives
// there alone; the generic one needs no vector unit at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "expr/programa_lote.h"

namespace quimeral {

enum class Objetivo {
  kGenerico,  // the baseline instruction set only
  kAvx2,
  kAvx512,
};

const char* NombreDe(Objetivo eObjetivo);

// The instruction sets this machine runs, the generic one first.
std::span<const Objetivo> ObjetivosDeLaMaquina();

// The one EvaluarPuntos uses: the widest the machine runs, unless forced.
Objetivo ObjetivoEnUso();

// Makes EvaluarPuntos use eObjetivo (when the machine runs it: false when it
// does not), or the widest again for nullopt. For tests and benchmarks: the
// results are the same whatever the choice.
bool ForzarObjetivo(std::optional<Objetivo> eObjetivo);

// fResultado[k] for k < n: the formula at (x[k], y[k]), 0 where some
// division met 0 or not a number.
void EvaluarPuntos(const ProgramaLote& oPrograma, const float* x, const float* y, std::size_t n,
                   float* fResultado);

// For k < n whose point (x[k], y[k]) lies in oRectangulo, fSuma[k] becomes
// fSuma[k] plus the formula there, each coordinate as the float nearest to
// it; the other sums stay as they are.
void SumarDentro(const ProgramaLote& oPrograma, const Rectangulo& oRectangulo,
                 const std::uint32_t* x, const std::uint32_t* y, std::size_t n, float* fSuma);

}  // namespace quimeral
