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

// Jobs made on any number of threads are taken in order, all of them; a
// taker that says stop gets no job after that one, and a job that throws
// ends the loop with its exception.
TEST(HacerEnOrden, TomaEnOrdenHastaQueSeDiceBasta) {
  for (const std::size_t iHilos : {std::size_t{1}, std::size_t{3}, std::size_t{16}}) {
    for (const std::uint64_t n : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{500}}) {
      std::vector<std::uint64_t> oTomados;
      const bool bEmpezado = HacerEnOrden<std::uint64_t>(
          n, iHilos, [](std::uint64_t i) { return i * i; },
          [&](std::uint64_t i, std::uint64_t v) {
            EXPECT_EQ(v, i * i);
            oTomados.push_back(i);
            return true;
          });
      EXPECT_TRUE(bEmpezado);
      ASSERT_EQ(oTomados.size(), n) << iHilos << " hilos";
      for (std::uint64_t i = 0; i < n; ++i) ASSERT_EQ(oTomados[i], i);
    }
    std::uint64_t iUltimo = 0;
    ASSERT_TRUE(HacerEnOrden<std::uint64_t>(
        1000, iHilos, [](std::uint64_t i) { return i; },
        [&](std::uint64_t i, std::uint64_t) { return (iUltimo = i) < 41; }));
    EXPECT_EQ(iUltimo, 41U);
    EXPECT_THROW((void)HacerEnOrden<int>(
                     1000, iHilos,
                     [](std::uint64_t i) {
                       if (i == 77) throw std::runtime_error("77");
                       return 0;
                     },
                     [](std::uint64_t, int) { return true; }),
                 std::runtime_error);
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
          [](std::uint64_t i, std::uint64_t) {
            if (i == 3) throw std::bad_alloc();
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
