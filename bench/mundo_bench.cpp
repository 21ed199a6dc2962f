// World stages on the benchmark worlds: organism assembly, the first cycle
// (which works out every organism's change per cycle) and a later cycle. The
// worlds are built by Construir with a scripted clock, so seeding does not
// wait and every run builds the same world, and with output kept in memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "random/azar.h"
#include "random/reloj.h"
#include "settings/configuracion.h"
#include "sim/mundo.h"
#include "sim/salida.h"

namespace {

using quimeral::Mundo;
using quimeral::Salida;

// Every reading is one second after the previous one: seeding takes the
// second reading at once.
std::int64_t iMilisegundos = 0;
std::int64_t Milisegundos() { return iMilisegundos += 1000; }
void NoDormir(std::int64_t) {}

struct MundoHecho {
  std::unique_ptr<Salida> oSalida = std::make_unique<Salida>();
  std::unique_ptr<Mundo> oMundo;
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
  iMilisegundos = 1'800'000'000'000;
  h.oMundo = std::make_unique<Mundo>(*h.oSalida, quimeral::Reloj{&Milisegundos, &NoDormir});
  h.oMundo->oConfig = oConfig;
  if (h.oMundo->Construir() != quimeral::kHecho) std::abort();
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
    m.CrearOrganismos();
  }
  state.SetItemsProcessed(state.iterations() * m.iNumOrganismos);
  state.counters["claimed"] = m.iNumReclamados;
  state.SetLabel(kMundos[state.range(0)]);
}
BENCHMARK(BM_ArmarOrganismos)->ArgName("world")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The first cycle evaluates every environment and type formula for every
// material of every living organism; items are living organisms.
void BM_PrimerCiclo(benchmark::State& state) {
  const quimeral::Configuracion oConfig = LeerMundo("medium");
  std::int64_t iVivos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MundoHecho h = Construir(oConfig);
    iVivos += Vivos(*h.oMundo);
    state.ResumeTiming();
    h.oMundo->Ciclo();
    state.PauseTiming();
    h.oMundo.reset();  // free the world untimed
    h.oSalida.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(iVivos);
}
// It runs on several threads: wall time is the figure.
BENCHMARK(BM_PrimerCiclo)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A cycle after the first: the medium world with a band so wide that nobody
// leaves it, so that every cycle sees the whole population.
void BM_Ciclo(benchmark::State& state) {
  quimeral::Configuracion oConfig = LeerMundo("medium");
  oConfig.iTolVivoMin = -1'000'000'000;
  oConfig.iTolVivoMax = 1'000'000'000;
  MundoHecho h = Construir(oConfig);
  Mundo& m = *h.oMundo;
  m.Ciclo();
  const std::int64_t iVivos = Vivos(m);
  for (auto _ : state) m.Ciclo();
  if (Vivos(m) != iVivos) state.SkipWithError("organisms died: the cycle count is off");
  state.SetItemsProcessed(state.iterations() * iVivos);
  state.counters["alive"] = static_cast<double>(iVivos);
}
BENCHMARK(BM_Ciclo);

}  // namespace
