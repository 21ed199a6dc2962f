// World stages on the benchmark worlds: organism assembly, the fates (which
// work out every organism's change per cycle), the changes alone each way,
// and survivors lines. The worlds are built by Construir with a scripted
// clock, so seeding does not wait and every run builds the same world, and
// with output kept in memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "expr/nucleo.h"
#include "hilos/hilos.h"
#include "random/azar.h"
#include "random/reloj.h"
#include "salida/salida.h"
#include "settings/configuracion.h"
#include "sim/arranque.h"
#include "sim/cambios.h"
#include "sim/corrida.h"
#include "sim/destinos.h"
#include "sim/mundo.h"
#include "tests/etapas_de_arranque.h"

namespace {

using quimeral::Mundo;
using quimeral::Salida;

// Every reading is one second after the previous one: seeding takes the
// second reading at once.
struct RelojDeSegundos {
  std::int64_t iMilisegundos = 1'800'000'000'000;
  static std::int64_t Leer(void* pEstado) {
    return static_cast<RelojDeSegundos*>(pEstado)->iMilisegundos += 1000;
  }
  static void NoDormir(void* /*pEstado*/, std::int64_t /*iMilisegundos*/) {}
  quimeral::Reloj Costura() & { return {&Leer, &NoDormir, this}; }
};

// Where the worlds' setup text goes: formatted and written, then dropped.
std::FILE* Sumidero() {
  static std::FILE* const pNulo = std::fopen("/dev/null", "w");
  if (pNulo == nullptr) std::abort();
  return pNulo;
}

// Kept on the heap, so that the world's clock and output stay where they
// are when a MundoHecho moves.
struct MundoHecho {
  std::unique_ptr<RelojDeSegundos> oReloj = std::make_unique<RelojDeSegundos>();
  std::unique_ptr<Salida> oSalida = std::make_unique<Salida>(Sumidero(), Salida::TalCual{});
  std::unique_ptr<Mundo> oMundo;
  std::unique_ptr<quimeral::Arranque> oArranque;
};

quimeral::Configuracion LeerMundo(const std::string& sNombre) {
  quimeral::Configuracion oConfig;
  const std::string sRuta = std::string(QUIMERAL_BENCH_WORLDS) + "/" + sNombre + ".ini";
  if (quimeral::LeerArchivoConfiguracion(sRuta.c_str(), oConfig) != quimeral::Lectura::kLeido) {
    std::abort();
  }
  return oConfig;
}

// Builds a world; aborts if it is refused, since every figure would be void.
MundoHecho Construir(const quimeral::Configuracion& oConfig) {
  MundoHecho h;
  h.oMundo = std::make_unique<Mundo>();
  h.oMundo->oConfig = oConfig;
  h.oArranque =
      std::make_unique<quimeral::Arranque>(*h.oMundo, *h.oSalida, quimeral::NucleosDisponibles());
  const quimeral::Semilla oSemilla(h.oReloj->Costura(), std::nullopt);
  if (!h.oArranque->Construir(oSemilla).Bien()) std::abort();
  return h;
}

std::int64_t Vivos(const Mundo& m) {
  std::int64_t n = 0;
  for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) n += m.pOrganismos[j].bVive == 1;
  return n;
}

const char* const kMundos[] = {"medium", "half"};

// Organism assembly: CrearOrganismos draws each organism's species and calls
// ArmarOrganismo for it, after sorting the materials by type (Construir has
// done that with the materials, but CrearOrganismos drops the lists). Between
// runs every claim is dropped, which is the state before assembly.
void BM_ArmarOrganismos(benchmark::State& state) {
  MundoHecho h = Construir(LeerMundo(kMundos[state.range(0)]));
  Mundo& m = *h.oMundo;
  for (auto _ : state) {
    state.PauseTiming();
    m.iNumReclamados = 0;
    quimeral::srand(1);
    state.ResumeTiming();
    quimeral::EtapasDeArranque{*h.oArranque}.CrearOrganismos();
  }
  state.SetItemsProcessed(state.iterations() * m.iNumOrganismos);
  state.counters["claimed"] = m.iNumReclamados;
  state.SetLabel(kMundos[state.range(0)]);
}
BENCHMARK(BM_ArmarOrganismos)->ArgName("world")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The fates evaluate every environment and type formula for every material
// of every living organism; items are living organisms.
void BM_Destinos(benchmark::State& state) {
  const quimeral::Configuracion oConfig = LeerMundo("medium");
  const std::size_t iHilos = std::max(1U, std::thread::hardware_concurrency());
  std::int64_t iVivos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MundoHecho h = Construir(oConfig);
    iVivos += Vivos(*h.oMundo);
    quimeral::Destinos oDestinos;
    state.ResumeTiming();
    if (!oDestinos.Construir(*h.oMundo, iHilos).Bien()) std::abort();
    state.PauseTiming();
    h.oArranque.reset();  // free the world untimed
    h.oMundo.reset();
    h.oSalida.reset();
    oDestinos = {};
    state.ResumeTiming();
  }
  state.SetItemsProcessed(iVivos);
}
// It runs on several threads: wall time is the figure.
BENCHMARK(BM_Destinos)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The medium world with a band so wide that nobody leaves it, its fates
// worked out, and its output thrown away by the system.
struct MundoAncho {
  MundoHecho h;
  quimeral::Destinos oDestinos;
  std::FILE* pNulo = std::fopen("/dev/null", "wb");
  std::unique_ptr<Salida> oSalida;

  MundoAncho() {
    quimeral::Configuracion oConfig = LeerMundo("medium");
    oConfig.iTolVivoMin = -1'000'000'000;
    oConfig.iTolVivoMax = 1'000'000'000;
    h = Construir(oConfig);
    if (pNulo == nullptr || !oDestinos.Construir(*h.oMundo, 1).Bien()) std::abort();
    oSalida = std::make_unique<Salida>(pNulo);
  }
  ~MundoAncho() {
    oSalida.reset();  // it writes to pNulo
    std::fclose(pNulo);
  }
};

// Survivors lines printed one after another: every line lists the whole
// population; items are organisms listed.
void BM_Lineas(benchmark::State& state) {
  MundoAncho w;
  constexpr std::uint64_t kLineas = 100;
  quimeral::Tramo oTramo;
  oTramo.oHasta = kLineas - 1;
  for (auto _ : state) {
    if (quimeral::Ejecutar(w.oDestinos, *w.oSalida, oTramo).eFinal != quimeral::Final::kTope) {
      state.SkipWithError("the run did not reach its cap");
    }
  }
  const auto iVivos = static_cast<std::int64_t>(w.oDestinos.Todos().size());
  state.SetItemsProcessed(state.iterations() * iVivos * static_cast<std::int64_t>(kLineas));
  state.counters["alive"] = static_cast<double>(iVivos);
}
BENCHMARK(BM_Lineas)->Unit(benchmark::kMicrosecond);

// One line far into the run costs no more than the first: the lines before
// it are worked out from the fates, not cycled (by then only those that
// never die are left to list).
void BM_LineaLejana(benchmark::State& state) {
  MundoAncho w;
  quimeral::Tramo oTramo;
  oTramo.iDesde = static_cast<std::uint64_t>(state.range(0));
  oTramo.oHasta = oTramo.iDesde;
  for (auto _ : state)
    benchmark::DoNotOptimize(quimeral::Ejecutar(w.oDestinos, *w.oSalida, oTramo));
}
BENCHMARK(BM_LineaLejana)
    ->ArgName("line")
    ->Arg(0)
    ->Arg(1'000'000'000'000)
    ->Unit(benchmark::kMicrosecond);

// The first cycle's changes of world iMundo (medium or half, built once),
// the chosen way on iHilos threads; items are materials.
void CambiosDe(benchmark::State& state, std::size_t iMundo, quimeral::Camino eCamino,
               std::size_t iHilos) {
  static MundoHecho h[2];
  if (!h[iMundo].oMundo) h[iMundo] = Construir(LeerMundo(kMundos[iMundo]));
  const Mundo& m = *h[iMundo].oMundo;
  std::vector<quimeral::Destino> oVivos;
  std::int64_t iMateriales = 0;
  for (std::uint32_t j = 0; j < m.iNumOrganismos; ++j) {
    if (m.pOrganismos[j].bVive != 1) continue;
    oVivos.push_back({j, 0, 0, 0});
    iMateriales += m.pOrganismos[j].iNumMateriales;
  }
  for (auto _ : state) {
    quimeral::CalcularCambios(m, oVivos, iHilos, eCamino);
    benchmark::DoNotOptimize(oVivos.data());
  }
  state.SetItemsProcessed(state.iterations() * iMateriales);
}

// Each way, on one thread or all.
void BM_Cambios(benchmark::State& state) {
  const std::size_t iHilos = state.range(2) == 1 ? 1 : std::thread::hardware_concurrency();
  CambiosDe(state, static_cast<std::size_t>(state.range(0)),
            static_cast<quimeral::Camino>(state.range(1)), iHilos);
  state.SetLabel(std::string(kMundos[state.range(0)]) + " " +
                 quimeral::NombreDe(quimeral::ObjetivoEnUso()));
}
BENCHMARK(BM_Cambios)
    ->ArgNames({"world", "way", "threads"})
    ->ArgsProduct({{0, 1}, {1, 2}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The changes in batches on one thread with the formulas' kernel forced to
// each instruction set (0 generic, 1 AVX2, 2 AVX-512); a set the machine
// lacks is skipped.
void BM_CambiosPorObjetivo(benchmark::State& state) {
  const auto eObjetivo = static_cast<quimeral::Objetivo>(state.range(1));
  if (!quimeral::ForzarObjetivo(eObjetivo)) {
    state.SkipWithError("this machine lacks the instruction set");
    return;
  }
  CambiosDe(state, static_cast<std::size_t>(state.range(0)), quimeral::Camino::kLotes, 1);
  quimeral::ForzarObjetivo(std::nullopt);
  state.SetLabel(std::string(kMundos[state.range(0)]) + " " + quimeral::NombreDe(eObjetivo));
}
BENCHMARK(BM_CambiosPorObjetivo)
    ->ArgNames({"world", "isa"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
