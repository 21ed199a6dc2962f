// The memory a world will take, estimated before setup, against what setup
// does take; and the memory a world may take: MemAvailable, or the
// container's limit when that is smaller.
#include "sim/memoria.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' runtime keeps the count (its header does not come with
// every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define QUIMERAL_CUENTA_DEL_SANITIZADOR 1
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include "salida/salida.h"
#include "settings/configuracion.h"
#include "sim/arranque.h"
#include "sim/bloques.h"
#include "sim/destinos.h"
#include "sim/mundo.h"
#include "tests/mundo_prueba.h"

namespace quimeral {
namespace {

// Bytes the heap holds now, by the allocator's own count; none where no
// count is kept. Every block of a world is taken from the heap.
std::optional<std::uint64_t> BytesEnUso() {
#if defined(QUIMERAL_CUENTA_DEL_SANITIZADOR)
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
  const struct mallinfo2 o = mallinfo2();
  return std::uint64_t{o.uordblks} + o.hblkhd;
#else
  return std::nullopt;
#endif
}

// The estimate against the heap for worlds that each put most of their
// bytes in other blocks: it must cover what Reservar takes and what setup
// and the fates hold at the end, and exceed the larger by at most 10% and
// 1 MiB (the environments' grid is estimated for the worst rectangles, the
// heap rounds blocks up). A block the estimate forgot, or an estimate of
// nothing, falls below the heap's count for the world made mostly of it.
TEST(Memoria, LaEstimacionCubreLoQueTomaElMundo) {
  if (!BytesEnUso()) GTEST_SKIP() << "this allocator keeps no count of its bytes";
  // One setting a line, as in the file; the changes come later and win.
  const auto Lineas = [](const std::string& s) {
    std::string sLineas;
    for (const char c : s) sLineas += c == ';' ? std::string(";\n") : std::string(1, c);
    return sLineas;
  };
  const std::string sBase = Lineas(
      "iXmin=0;iYmin=0;iXmax=1000;iYmax=1000;iTotalAmb=2;iTotalTip=3;iTotalMat=5;iTotalEsp=1;"
      "iTotalOrg=2;iLongExprAmb=6;iProbN=40;iProbX=25;iProbY=25;iProbP=10;iLongExprTip=4;"
      "iTipProbN=50;iTipProbX=40;iTipProbP=10;iTipMatEsp=2;iMaxMatTip=2;iTolVivoMin=-5;"
      "iTolVivoMax=5;");
  struct Caso {
    const char* sNombre;
    const char* sCambios;
  };
  const Caso kCasos[] = {
      {"Ambientes", "iTotalAmb=4000;"},
      {"Tipos", "iTotalTip=4000;"},
      {"Materiales", "iTotalMat=2000000;iTotalOrg=0;"},
      {"Recetas", "iTotalTip=4000;iTotalEsp=4000;iTipMatEsp=1000;iMaxMatTip=1;iTotalOrg=0;"},
      {"Especies", "iTotalEsp=1000000;iTipMatEsp=1;iTotalOrg=0;"},
      // Every organism lives: each has a fate.
      {"Organismos", "iTotalTip=1;iTotalMat=1000000;iTipMatEsp=1;iMaxMatTip=1;iTotalOrg=1000000;"},
  };
  constexpr std::uint64_t kHolgura = std::uint64_t{1} << 20;
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.sNombre);
    Salida oSalida{Salida::Descarte{}};
    Mundo m;
    Arranque a(m, oSalida, 1);
    LeerConfiguracionDeTexto(sBase + Lineas(c.sCambios), m.oConfig);
    Destinos d;
    const std::uint64_t iAntes = *BytesEnUso();
    CopiarCuentas(m);
    ASSERT_TRUE(prueba::Bien(EtapasDeArranque{a}.Reservar()));
    const std::uint64_t iReservado = *BytesEnUso() - iAntes;
    ASSERT_TRUE(prueba::Bien(a.Construir(Semilla(1))));
    ASSERT_TRUE(d.Construir(m, 1).Bien());
    const std::uint64_t iAlFinal = *BytesEnUso() - iAntes;
    const std::uint64_t iMedido = std::max(iReservado, iAlFinal);
    const std::uint64_t iEstimado = MemoriaDelMundo(m);
    EXPECT_GE(iEstimado, iMedido) << iReservado << " reserved, " << iAlFinal << " at the end";
    EXPECT_LE(iEstimado, iMedido + iMedido / 10 + kHolgura)
        << iReservado << " reserved, " << iAlFinal << " at the end";
  }
}

constexpr std::uint64_t kKiB = 1024;

TEST(Memoria, DisponibleDeLosTextosDelSistema) {
  const std::string sMeminfo =
      "MemTotal:       16000000 kB\nMemFree:         1000000 kB\n"
      "MemAvailable:    8000000 kB\nBuffers:          100 kB\n";
  const std::string sSinAvailable = "MemTotal:       16000000 kB\nMemFree:         1000000 kB\n";
  struct Caso {
    const char* sNombre;
    std::string sMeminfo;
    std::vector<Grupo> oGrupos;
    std::optional<std::uint64_t> iEsperado;
  };
  const Caso kCasos[] = {
      {"SoloMeminfo", sMeminfo, {}, 8000000 * kKiB},
      {"SinMemAvailableValeMemTotal", sSinAvailable, {}, 16000000 * kKiB},
      {"LimiteV2Menor", sMeminfo, {{"536870912\n", ""}}, 536870912},
      {"LimiteV2Mayor", sMeminfo, {{"17179869184000\n", ""}}, 8000000 * kKiB},
      {"LimiteV2SinLimite", sMeminfo, {{"max\n", ""}}, 8000000 * kKiB},
      {"LimiteV1Menor", sMeminfo, {{"1073741824\n", ""}}, 1073741824},
      // What v1 reports when no limit is set: a number beyond any machine.
      {"LimiteV1SinLimite", sMeminfo, {{"9223372036854771712\n", ""}}, 8000000 * kKiB},
      {"ElMenorDeLosDos", sMeminfo, {{"2000000000", ""}, {"1000000000", ""}}, 1000000000},
      {"SinMeminfoValeElLimite", "", {{"300000000\n", ""}}, 300000000},
      {"NadaQueLeer", "", {}, std::nullopt},
      {"LimiteIlegible", sMeminfo, {{"12abc\n", ""}, {"-5\n", ""}}, 8000000 * kKiB},
      // A name that merely starts like the one looked for is another line.
      {"NombreParecido", "MemAvailableX: 5 kB\nMemTotal: 7 kB\n", {}, 7 * kKiB},
      // Saturates instead of wrapping.
      {"Enorme", "MemAvailable: 18446744073709551615 kB\n", {}, UINT64_MAX},
      // What a group has in use is not there to be had; a group above,
      // fuller, binds too.
      {"LimiteMenosLoUsado", sMeminfo, {{"1000000000\n", "400000000\n"}}, 600000000},
      {"UsadoMasQueElLimite", sMeminfo, {{"1000000000\n", "1000004096\n"}}, 0},
      {"ElGrupoDeArriba",
       sMeminfo,
       {{"1000000000\n", "100000000\n"}, {"2000000000\n", "1800000000\n"}},
       200000000},
      {"UsoSinLimite", sMeminfo, {{"max\n", "7000000000\n"}}, 8000000 * kKiB},
  };
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.sNombre);
    EXPECT_EQ(MemoriaDisponibleDe(c.sMeminfo, c.oGrupos), c.iEsperado);
  }
}

// A refusal says how much the worlds need, one or many, and the thread's
// reserve where it counts, against what is free; none while they fit.
TEST(Memoria, LaFaltaDiceCuantoSeNecesitaYQueReducir) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  const std::string sReduzca =
      "; lower iTotalAmb, iTotalTip, iTotalMat, iTotalEsp, iTotalOrg or iTipMatEsp";
  struct Caso {
    const char* sNombre;
    std::optional<std::string> oDicho;
    std::optional<std::string> oEsperado;
  };
  const Caso kCasos[] = {
      {"UnMundo", FaltaDeMemoriaEn(3 * kMiB, 2 * kMiB),
       "the world needs about 4 MB of memory and the machine has 3 MB free" + sReduzca},
      {"DosMundos", FaltaDeMemoriaEn(3 * kMiB, 5 * kMiB, 2),
       "2 worlds need about 7 MB of memory and the machine has 6 MB free" + sReduzca},
      {"DosMundosQueCaben", FaltaDeMemoriaEn(3 * kMiB, 6 * kMiB, 2), std::nullopt},
      {"SinSaberLoLibre", FaltaDeMemoriaEn(3 * kMiB, std::nullopt, 2), std::nullopt},
      {"ConElHilo", FaltaDeMemoriaConHilo(kMiB, kMemoriaPorHilo),
       "the world needs about 2 MB of memory, and the thread that builds it 72 MB more, and the "
       "machine has 73 MB free" +
           sReduzca},
      {"ConElHiloQueCabe", FaltaDeMemoriaConHilo(kMiB, kMiB + kMemoriaPorHilo), std::nullopt},
  };
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.sNombre);
    EXPECT_EQ(c.oDicho, c.oEsperado);
  }
}

// The process's own groups, and the ones above them, whatever the version.
TEST(Memoria, CarpetasDeLosGruposDelProceso) {
  struct Caso {
    const char* sNombre;
    std::string sProcCgroup;
    std::vector<std::string> oEsperadas;
  };
  const Caso kCasos[] = {
      {"V2",
       "0::/user.slice/tarea.scope\n",
       {"/sys/fs/cgroup/user.slice/tarea.scope", "/sys/fs/cgroup/user.slice", "/sys/fs/cgroup"}},
      {"V2EnLaRaiz", "0::/\n", {"/sys/fs/cgroup"}},
      {"V1",
       "5:devices:/\n4:memory:/lote/7\n3:cpu,cpuacct:/lote/7\n",
       {"/sys/fs/cgroup/memory/lote/7", "/sys/fs/cgroup/memory/lote", "/sys/fs/cgroup/memory"}},
      {"V1ConOtrosControles",
       "2:cpuset,memory:/a\n",
       {"/sys/fs/cgroup/memory/a", "/sys/fs/cgroup/memory"}},
      {"Mixto",
       "4:memory:/m\n0::/u\n",
       {"/sys/fs/cgroup/memory/m", "/sys/fs/cgroup/memory", "/sys/fs/cgroup/u", "/sys/fs/cgroup"}},
      // A controller whose name only contains "memory" is another.
      {"NombreParecido", "3:memory_x:/z\n1:name=systemd:/\n", {}},
      {"NadaQueLeer", "", {}},
  };
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.sNombre);
    EXPECT_EQ(CarpetasDeLosGrupos(c.sProcCgroup), c.oEsperadas);
  }
}

}  // namespace
}  // namespace quimeral
