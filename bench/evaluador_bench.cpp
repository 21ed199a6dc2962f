// The expression engine on formulas drawn by the random builder: Evaluar on
// compiled formulas, and Compilar itself. Each case draws a fixed set of
// formulas from a fixed seed and cycles through them, each at a new point, so
// that no single formula's shape or branch pattern dominates the figure.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "expr/evaluador.h"
#include "expr/nucleo.h"
#include "random/azar.h"
#include "random/generador.h"

namespace {

using quimeral::Evaluador;
using quimeral::Generador;

constexpr std::size_t kFormulas = 64;  // a power of two: the index is a mask
constexpr std::size_t kPuntos = 1024;  // likewise
constexpr std::uint32_t kSemilla = 20261222;

struct Alfabeto {
  std::uint32_t N, X, Y, P;
};
// The shares of the benchmark worlds: environments use x and y, types x only.
constexpr Alfabeto kAmbiente{30, 30, 30, 10};
constexpr Alfabeto kTipo{50, 40, 0, 10};

struct Formula {
  char sTexto[quimeral::kLargoMaxFormula + 1];
};

std::vector<Formula> Dibujar(const Alfabeto& a, std::uint32_t L) {
  quimeral::srand(kSemilla + 100 * L + a.Y);
  Generador oGenerador;
  if (oGenerador.CrearAlfabeto(a.N, a.X, a.Y, a.P) != quimeral::Retorno::kHecho) std::abort();
  std::vector<Formula> oFormulas(kFormulas);
  for (Formula& f : oFormulas) {
    oGenerador.GenerarExpresion(a.N, a.X, a.Y, a.P, L);
    std::memcpy(f.sTexto, oGenerador.sExpr, sizeof f.sTexto);
  }
  return oFormulas;
}

double LargoMedio(const std::vector<Formula>& oFormulas) {
  double fTotal = 0;
  for (const Formula& f : oFormulas) fTotal += static_cast<double>(std::strlen(f.sTexto));
  return fTotal / static_cast<double>(oFormulas.size());
}

// Points where the formulas are read: grid points of a 1000 x 1000 plane for
// environments; for types, x is a sum of environment values, so any real.
std::array<std::array<float, 2>, kPuntos> Puntos(bool bAmbiente) {
  std::array<std::array<float, 2>, kPuntos> p{};
  quimeral::srand(kSemilla);
  for (auto& q : p) {
    if (bAmbiente) {
      q[0] = static_cast<float>(quimeral::rand() % 1001);
      q[1] = static_cast<float>(quimeral::rand() % 1001);
    } else {
      q[0] = static_cast<float>(quimeral::rand() - 16384) / 16.0F;
      q[1] = 0.0F;
    }
  }
  return p;
}

void Evaluar(benchmark::State& state, const Alfabeto& a) {
  const auto L = static_cast<std::uint32_t>(state.range(0));
  const std::vector<Formula> oFormulas = Dibujar(a, L);
  // An evaluator is a few kilobytes: keep them on the heap.
  auto oEvaluadores = std::make_unique<Evaluador[]>(kFormulas);
  for (std::size_t i = 0; i < kFormulas; ++i) {
    Formula f = oFormulas[i];
    oEvaluadores[i].Compilar(f.sTexto, 0.0F, 0.0F);
  }
  const auto oPuntos = Puntos(a.Y != 0);
  std::size_t i = 0;
  std::size_t j = 0;
  for (auto _ : state) {
    const auto& q = oPuntos[j];
    benchmark::DoNotOptimize(oEvaluadores[i].Evaluar(q[0], q[1]));
    i = (i + 1) & (kFormulas - 1);
    // 7 is prime to the number of formulas: each formula meets every point.
    j = (j + 7) & (kPuntos - 1);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["chars"] = LargoMedio(oFormulas);
}

// The same formulas, each over all the points at once through the batch
// kernel of one instruction set (0 generic, 1 AVX2, 2 AVX-512); items are
// evaluations, one formula at one point.
void BM_EvaluarPuntos(benchmark::State& state) {
  const auto L = static_cast<std::uint32_t>(state.range(0));
  const auto eObjetivo = static_cast<quimeral::Objetivo>(state.range(1));
  if (!quimeral::ForzarObjetivo(eObjetivo)) {
    state.SkipWithError("this machine lacks the instruction set");
    return;
  }
  const std::vector<Formula> oFormulas = Dibujar(kAmbiente, L);
  auto oEvaluadores = std::make_unique<Evaluador[]>(kFormulas);
  for (std::size_t i = 0; i < kFormulas; ++i) {
    Formula f = oFormulas[i];
    oEvaluadores[i].Compilar(f.sTexto, 0.0F, 0.0F);
  }
  const auto oPuntos = Puntos(true);
  std::vector<float> fX(kPuntos), fY(kPuntos), fValor(kPuntos);
  for (std::size_t k = 0; k < kPuntos; ++k) {
    fX[k] = oPuntos[k][0];
    fY[k] = oPuntos[k][1];
  }
  std::size_t i = 0;
  for (auto _ : state) {
    oEvaluadores[i].CalcularPuntos(fX.data(), fY.data(), kPuntos, fValor.data());
    benchmark::DoNotOptimize(fValor.data());
    i = (i + 1) & (kFormulas - 1);
  }
  quimeral::ForzarObjetivo(std::nullopt);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPuntos));
  state.SetLabel(quimeral::NombreDe(eObjetivo));
}
BENCHMARK(BM_EvaluarPuntos)->ArgNames({"L", "isa"})->ArgsProduct({{5, 30, 49}, {0, 1, 2}});

void Compilar(benchmark::State& state, const Alfabeto& a) {
  const auto L = static_cast<std::uint32_t>(state.range(0));
  const std::vector<Formula> oFormulas = Dibujar(a, L);
  auto oEvaluador = std::make_unique<Evaluador>();
  std::size_t i = 0;
  for (auto _ : state) {
    // Compilar normalises its text in place: give it a fresh copy.
    Formula f = oFormulas[i];
    benchmark::DoNotOptimize(f.sTexto);
    benchmark::DoNotOptimize(oEvaluador->Compilar(f.sTexto, 500.0F, 500.0F));
    i = (i + 1) & (kFormulas - 1);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["chars"] = LargoMedio(oFormulas);
}

void BM_EvaluarAmbiente(benchmark::State& state) { Evaluar(state, kAmbiente); }
void BM_EvaluarTipo(benchmark::State& state) { Evaluar(state, kTipo); }
void BM_CompilarAmbiente(benchmark::State& state) { Compilar(state, kAmbiente); }
void BM_CompilarTipo(benchmark::State& state) { Compilar(state, kTipo); }

// Length settings: short, the benchmark worlds' 20 and 30, and the longest.
#define LARGOS ArgName("L")->Arg(5)->Arg(20)->Arg(30)->Arg(49)
BENCHMARK(BM_EvaluarAmbiente)->LARGOS;
BENCHMARK(BM_EvaluarTipo)->LARGOS;
BENCHMARK(BM_CompilarAmbiente)->LARGOS;
BENCHMARK(BM_CompilarTipo)->LARGOS;
#undef LARGOS

}  // namespace
