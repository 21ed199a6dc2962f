/*
 * Chooses at run time which build of the batch kernel works on a formula's points. The processor
 * is asked once which instruction sets it runs, and the answer is kept for the rest of the
 * program. Each public evaluation call then reads the forced choice, falls back to the widest set
 * when there is none, and jumps through a function pointer into that set's kernel.
 */
#include "expr/nucleo.h"

#include <array>
#include <atomic>

namespace quimeral {

// The kernels, one for each instruction set, compiled from expr/nucleo_cuerpo.h.
namespace nucleo_generico {
void EvaluarPuntos(const ProgramaLote&, const float*, const float*, std::size_t, float*);
void SumarDentro(const ProgramaLote&, const Rectangulo&, const std::uint32_t*, const std::uint32_t*,
                 std::size_t, float*);
}  // namespace nucleo_generico
namespace nucleo_avx2 {
void EvaluarPuntos(const ProgramaLote&, const float*, const float*, std::size_t, float*);
void SumarDentro(const ProgramaLote&, const Rectangulo&, const std::uint32_t*, const std::uint32_t*,
                 std::size_t, float*);
}  // namespace nucleo_avx2
namespace nucleo_avx512 {
void EvaluarPuntos(const ProgramaLote&, const float*, const float*, std::size_t, float*);
void SumarDentro(const ProgramaLote&, const Rectangulo&, const std::uint32_t*, const std::uint32_t*,
                 std::size_t, float*);
}  // namespace nucleo_avx512

namespace {

struct Nucleo {
  void (*Evaluar)(const ProgramaLote&, const float*, const float*, std::size_t, float*);
  void (*Sumar)(const ProgramaLote&, const Rectangulo&, const std::uint32_t*, const std::uint32_t*,
                std::size_t, float*);
};

// The caller must pass a set that Corre accepts, since the wider kernels hold instructions other
// processors cannot execute.
Nucleo NucleoDe(Objetivo eObjetivo) {
  switch (eObjetivo) {
    case Objetivo::kAvx512: return {&nucleo_avx512::EvaluarPuntos, &nucleo_avx512::SumarDentro};
    case Objetivo::kAvx2: return {&nucleo_avx2::EvaluarPuntos, &nucleo_avx2::SumarDentro};
    case Objetivo::kGenerico: break;
  }
  return {&nucleo_generico::EvaluarPuntos, &nucleo_generico::SumarDentro};
}

bool Corre(Objetivo eObjetivo) {
#if defined(__x86_64__) || defined(__i386__)
  // The compiler's check asks the processor and, for the wide registers,
  // whether the system saves them.
  if (eObjetivo == Objetivo::kAvx512) return static_cast<bool>(__builtin_cpu_supports("avx512f"));
  if (eObjetivo == Objetivo::kAvx2) return static_cast<bool>(__builtin_cpu_supports("avx2"));
#endif
  return eObjetivo == Objetivo::kGenerico;
}

struct Maquina {
  std::array<Objetivo, 3> aObjetivos{};
  std::size_t iNum = 0;
  // The list goes from narrowest to widest, and Mejor relies on that order. The generic set passes
  // on every machine, so iNum is at least 1 and iNum - 1 stays in range. With avx2 but no avx512f,
  // iNum ends at 2 and Mejor gives aObjetivos[1], kAvx2.
  Maquina() {
    for (const Objetivo e : {Objetivo::kGenerico, Objetivo::kAvx2, Objetivo::kAvx512}) {
      if (Corre(e)) aObjetivos[iNum++] = e;
    }
  }
  Objetivo Mejor() const { return aObjetivos[iNum - 1]; }
};

const Maquina& LaMaquina() {
  // Built on the first call, once even if several threads arrive together; it lasts, so spans into
  // it stay valid.
  static const Maquina oMaquina;
  return oMaquina;
}

// The kernel in use; it starts as none, and the first evaluation picks the
// widest.
std::atomic<int> iEnUso{-1};

}  // namespace

const char* NombreDe(Objetivo eObjetivo) {
  switch (eObjetivo) {
    case Objetivo::kAvx512: return "avx512";
    case Objetivo::kAvx2: return "avx2";
    case Objetivo::kGenerico: break;
  }
  return "generic";
}

std::span<const Objetivo> ObjetivosDeLaMaquina() {
  const Maquina& m = LaMaquina();
  return {m.aObjetivos.data(), m.iNum};
}

Objetivo ObjetivoEnUso() {
  const int i = iEnUso.load(std::memory_order_relaxed);
  // A negative value is resolved here at each call and not stored back.
  return i < 0 ? LaMaquina().Mejor() : static_cast<Objetivo>(i);
}

bool ForzarObjetivo(std::optional<Objetivo> eObjetivo) {
  // A refused choice leaves the earlier one in force.
  if (eObjetivo && !Corre(*eObjetivo)) return false;
  // The enumerators start at 0, so -1 cannot be mistaken for one. Relaxed order is enough because
  // no other data is published through this number.
  iEnUso.store(eObjetivo ? static_cast<int>(*eObjetivo) : -1, std::memory_order_relaxed);
  return true;
}

void EvaluarPuntos(const ProgramaLote& oPrograma, const float* x, const float* y, std::size_t n,
                   float* fResultado) {
  // The choice is read once per call, so a change made meanwhile by another thread cannot switch
  // kernels within a batch.
  NucleoDe(ObjetivoEnUso()).Evaluar(oPrograma, x, y, n, fResultado);
}

void SumarDentro(const ProgramaLote& oPrograma, const Rectangulo& oRectangulo,
                 const std::uint32_t* x, const std::uint32_t* y, std::size_t n, float* fSuma) {
  NucleoDe(ObjetivoEnUso()).Sumar(oPrograma, oRectangulo, x, y, n, fSuma);
}

}  // namespace quimeral
