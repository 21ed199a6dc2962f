// The thread machinery: tasks over threads, the team that starts and joins
// them, and the window that puts results made out of order back in order.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "hilos/bloques.h"
#include "hilos/en_orden.h"
#include "hilos/equipo.h"
#include "hilos/hilos.h"
#include "hilos/ventana.h"

namespace quimeral {
namespace {

TEST(EnHilos, CadaTareaUnaVez) {
  for (const std::uint32_t iHilos : {0U, 1U, 2U, 7U, 64U}) {
    for (const std::size_t iTareas :
         {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{1000}}) {
      std::vector<std::atomic<int>> oVeces(iTareas);
      EnHilos(iTareas, iHilos, [&](std::size_t k) { oVeces[k].fetch_add(1); });
      for (std::size_t k = 0; k < iTareas; ++k) {
        ASSERT_EQ(oVeces[k].load(), 1) << "tarea " << k << " de " << iTareas << ", " << iHilos;
      }
    }
  }
  EXPECT_GE(NucleosDisponibles(), 1U);
}

// Whichever thread a task throws on, the caller gets that exception once
// every thread has returned, and the other tasks still run.
TEST(EnHilos, LaExcepcionDeUnaTareaLlegaAlQueLlama) {
  for (const std::uint32_t iHilos : {1U, 4U}) {
    for (const std::size_t iMala : {std::size_t{0}, std::size_t{37}, std::size_t{99}}) {
      std::vector<std::atomic<int>> oVeces(100);
      try {
        EnHilos(oVeces.size(), iHilos, [&](std::size_t k) {
          if (k == iMala) throw std::runtime_error("tarea " + std::to_string(k));
          oVeces[k].fetch_add(1);
        });
        ADD_FAILURE() << "no exception, " << iHilos << " hilos";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "tarea " + std::to_string(iMala));
      }
      for (std::size_t k = 0; k < oVeces.size(); ++k) {
        if (k == iMala) {
          EXPECT_EQ(oVeces[k].load(), 0);
        } else if (iHilos > 1) {
          EXPECT_EQ(oVeces[k].load(), 1) << k;
        }
      }
    }
  }
}

TEST(Equipo, UnirEsperaATodosYLlevaLaPrimeraExcepcion) {
  Equipo oEquipo;
  std::atomic<int> iHechos{0};
  ASSERT_EQ(oEquipo.Empezar(3, [&] { iHechos.fetch_add(1); }), 3U);
  ASSERT_EQ(oEquipo.Empezar(1, [] { throw std::logic_error("del hilo"); }), 1U);
  EXPECT_THROW(oEquipo.Unir(), std::logic_error);
  EXPECT_EQ(iHechos.load(), 3);
  EXPECT_EQ(oEquipo.Hilos(), 0U);
  EXPECT_NO_THROW(oEquipo.Unir());  // taken once
}

// Producers on threads put every result out of order; the taker sees them
// all in order, through a window far smaller than their number.
TEST(VentanaOrdenada, DevuelveEnOrdenLoHechoFueraDeOrden) {
  constexpr std::uint64_t kTotal = 2000;
  for (const std::size_t iVentana : {std::size_t{1}, std::size_t{3}, std::size_t{16}}) {
    VentanaOrdenada<std::uint64_t> oVentana(iVentana);
    std::atomic<std::uint64_t> iSiguiente{0};
    Equipo oEquipo;
    oEquipo.Empezar(4, [&] {
      for (std::uint64_t i; (i = iSiguiente++) < kTotal;) {
        if (!oVentana.Poner(i, i * 7 + 1)) return;
      }
    });
    for (std::uint64_t i = 0; i < kTotal; ++i) {
      const std::optional<std::uint64_t> o = oVentana.Tomar();
      ASSERT_TRUE(o.has_value()) << i;
      ASSERT_EQ(*o, i * 7 + 1) << "ventana " << iVentana;
    }
    oEquipo.Unir();
  }
}

TEST(VentanaOrdenada, PararSueltaAQuienEspera) {
  VentanaOrdenada<int> oVentana(1);
  ASSERT_TRUE(oVentana.Poner(0, 1));
  bool bPuesto = true;
  Equipo oEquipo;
  oEquipo.Empezar(1, [&] { bPuesto = oVentana.Poner(1, 2); });
  oVentana.Parar();
  oEquipo.Unir();
  EXPECT_FALSE(bPuesto);
  EXPECT_EQ(oVentana.Tomar(), 1);  // what was put before can still be taken
  EXPECT_EQ(oVentana.Tomar(), std::nullopt);
}

// The jobs a block of the taker holds: iDesde and the values of them.
struct Tomados {
  std::vector<std::uint64_t> oIndices;
  bool Contiguos() const {
    for (std::uint64_t i = 0; i < oIndices.size(); ++i) {
      if (oIndices[i] != i) return false;
    }
    return true;
  }
};

// Jobs made on any number of threads are taken in order, all of them, in
// blocks of the size asked (0: sized by the jobs' pace) however n falls on
// the blocks; a taker that says stop gets no block after that one, and a
// job that throws ends the loop with its exception, nothing of its block or
// after it taken.
TEST(HacerEnOrden, TomaEnOrdenHastaQueSeDiceBasta) {
  for (const std::size_t iHilos : {std::size_t{1}, std::size_t{3}, std::size_t{16}}) {
    for (const std::uint64_t iPorBloque : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{7}}) {
      for (const std::uint64_t n :
           {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{6}, std::uint64_t{500}}) {
        Tomados t;
        std::uint64_t iBloques = 0;
        const bool bEmpezado = HacerEnOrden<std::uint64_t>(
            n, iHilos, [](std::uint64_t i) { return i * i; },
            [&](std::uint64_t iDesde, const std::vector<std::uint64_t>& o) {
              EXPECT_FALSE(o.empty());
              if (iPorBloque > 0) {
                EXPECT_LE(o.size(), iPorBloque);
              }
              for (std::uint64_t j = 0; j < o.size(); ++j) {
                EXPECT_EQ(o[j], (iDesde + j) * (iDesde + j));
                t.oIndices.push_back(iDesde + j);
              }
              ++iBloques;
              return true;
            },
            iPorBloque);
        EXPECT_TRUE(bEmpezado);
        ASSERT_EQ(t.oIndices.size(), n) << iHilos << " hilos, bloques de " << iPorBloque;
        ASSERT_TRUE(t.Contiguos()) << iHilos << " hilos, bloques de " << iPorBloque;
        if (iPorBloque > 0) {
          EXPECT_EQ(iBloques, (n + iPorBloque - 1) / iPorBloque);
        }
      }
      Tomados t;
      ASSERT_TRUE(HacerEnOrden<std::uint64_t>(
          1000, iHilos, [](std::uint64_t i) { return i; },
          [&](std::uint64_t iDesde, const std::vector<std::uint64_t>& o) {
            for (std::uint64_t j = 0; j < o.size(); ++j) t.oIndices.push_back(iDesde + j);
            return iDesde + o.size() <= 41;
          },
          iPorBloque));
      ASSERT_TRUE(t.Contiguos());
      ASSERT_GT(t.oIndices.size(), 41U);
      // The block holding job 41 is the last taken.
      if (iPorBloque > 0) {
        EXPECT_LE(t.oIndices.size(), 41 + iPorBloque);
      }
      for (const std::uint64_t iMalo : {std::uint64_t{0}, std::uint64_t{80}, std::uint64_t{999}}) {
        Tomados u;
        EXPECT_THROW((void)HacerEnOrden<std::uint64_t>(
                         1000, iHilos,
                         [iMalo](std::uint64_t i) {
                           if (i == iMalo) throw std::runtime_error("malo");
                           return i;
                         },
                         [&](std::uint64_t iDesde, const std::vector<std::uint64_t>& o) {
                           for (std::uint64_t j = 0; j < o.size(); ++j) {
                             u.oIndices.push_back(iDesde + j);
                           }
                           return true;
                         },
                         iPorBloque),
                     std::runtime_error);
        EXPECT_TRUE(u.Contiguos()) << iMalo << ", bloques de " << iPorBloque;
        EXPECT_LE(u.oIndices.size(), iMalo) << iMalo << ", bloques de " << iPorBloque;
        // 80 falls inside the block 77 .. 83: 77 .. 79 are made, never taken.
        if (iPorBloque == 7 && iMalo == 80) {
          EXPECT_LE(u.oIndices.size(), 77U);
        }
      }
    }
  }
}

// Blocks of cheap jobs grow, by no more than twice at a time, up to the
// most a block holds; a costly job goes alone; and the jobs left are
// spread over the threads, down to one a block but never none.
TEST(TrabajosDelBloque, CreceConTrabajosBaratosYSeRepartePorElFinal) {
  using std::chrono::microseconds;
  struct Caso {
    std::uint64_t iPrevio;
    std::chrono::nanoseconds tPorTrabajo;
    std::uint64_t iQuedan;
    std::size_t iHilos;
    std::uint64_t iEsperado;
  };
  const std::uint64_t kMuchos = 1000000;
  for (const Caso& c : {
           Caso{0, microseconds(1), kMuchos, 8, 1},   // nothing known yet
           Caso{8, microseconds(1), kMuchos, 8, 16},  // twice the last
           Caso{kMaxPorBloque, std::chrono::nanoseconds(1), kMuchos, 8, kMaxPorBloque},
           Caso{64, microseconds(100), kMuchos, 8, 20},   // 2 ms of work
           Caso{64, microseconds(50000), kMuchos, 8, 1},  // a costly job alone
           Caso{64, microseconds(1), 160, 8, 10},         // a share of what is left
           Caso{64, microseconds(1), 3, 8, 1},
           Caso{64, microseconds(1), 0, 8, 0},
       }) {
    EXPECT_EQ(TrabajosDelBloque(c.iPrevio, c.tPorTrabajo, c.iQuedan, c.iHilos), c.iEsperado)
        << c.iPrevio << " " << c.tPorTrabajo.count() << "ns " << c.iQuedan << " " << c.iHilos;
  }
}

// A taker that throws (a row's text it cannot allocate) leaves threads
// waiting on a full window; the loop must stop them and let the exception
// out. The loop runs apart so that a hang fails here instead of stalling
// the suite.
TEST(HacerEnOrden, UnTomadorQueLanzaParaALosHilos) {
  for (const std::size_t iHilos : {std::size_t{1}, std::size_t{4}}) {
    std::atomic<std::uint64_t> iHechos{0};
    std::future<void> oLlamada = std::async(std::launch::async, [&] {
      (void)HacerEnOrden<std::uint64_t>(
          100000, iHilos,
          [&](std::uint64_t i) {
            iHechos.fetch_add(1);
            return i;
          },
          [](std::uint64_t iDesde, const std::vector<std::uint64_t>& o) {
            if (iDesde + o.size() > 3) throw std::bad_alloc();
            return true;
          });
    });
    if (oLlamada.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "HacerEnOrden no volvio, " << iHilos << " hilos";
      std::_Exit(1);  // its threads cannot be joined
    }
    EXPECT_THROW(oLlamada.get(), std::bad_alloc) << iHilos << " hilos";
    EXPECT_LT(iHechos.load(), 100000U) << "los hilos siguieron tras el error";
  }
}

}  // namespace
}  // namespace quimeral
