// Text formatted in blocks on threads: the same bytes as one pass whatever
// the threads and the block size, blocks handed over in order, a block held
// up on one thread formatted again on another, and a failed write that stops
// the work at once.
#include "salida/imprenta.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "tests/prueba.h"

namespace quimeral {
namespace {

// Element i: "<i>" and then i % 41 pieces, every 97th element many more,
// so some elements take more than a small block.
std::string TextoDe(std::size_t i) {
  std::string s(1, '<');
  s += std::to_string(i);
  s += '>';
  const std::size_t iPiezas = i % 97 == 0 ? 300 : i % 41;
  for (std::size_t k = 0; k < iPiezas; ++k) s += "ab,";
  return s;
}

struct Caso {
  std::size_t iHilos;  // 0: every core
  std::size_t iBytes;
  bool bCotaCorta;  // the cut promises less text than the elements take
};

const Caso kCasos[] = {
    {1, 64, false},   {2, 64, false},   {7, 64, false},      {0, 64, false}, {2, 1000, false},
    {7, 1000, false}, {0, 1000, false}, {7, 1 << 16, false}, {2, 200, true}, {7, 1 << 12, true},
};

TEST(Imprenta, MismoTextoYEntregasEnOrden) {
  constexpr std::size_t kElementos = 20000;
  std::string sEsperado;
  std::vector<std::uint32_t> piPares;
  for (std::size_t i = 0; i < kElementos; ++i) {
    sEsperado += TextoDe(i);
    if (i % 2 == 0) piPares.push_back(static_cast<std::uint32_t>(i));
  }
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(testing::Message() << c.iHilos << " hilos, bloques de " << c.iBytes
                                    << (c.bCotaCorta ? ", cota corta" : ""));
    prueba::SalidaEnMemoria oSalida;
    oSalida->Repartir({c.iHilos, c.iBytes});
    Imprenta oImprenta(Imprenta::HilosPara(oSalida), c.iBytes);
    ASSERT_TRUE(oImprenta.Lista());
    std::size_t iSiguiente = 0;
    std::vector<std::uint32_t> piEntregados;
    bool bEnOrden = true;
    const bool bBien = oImprenta.FormatearEnOrden(
        oSalida, kElementos,
        [&](std::size_t iDesde, std::size_t iBytes) {
          std::size_t i = iDesde;
          for (std::size_t iLleno = 0; i < kElementos; ++i) {
            iLleno += c.bCotaCorta ? 4 : TextoDe(i).size();
            if (iLleno > iBytes) break;
          }
          return i;
        },
        [&](std::size_t iDesde, std::size_t iHasta, Bloque& oBloque) {
          for (std::size_t i = iDesde; i < iHasta; ++i) {
            // In small pieces, as the reports write.
            const std::string s = TextoDe(i);
            oBloque.Texto(s.substr(0, s.find('>') - 1));
            oBloque.Entero(static_cast<std::int64_t>(i % 10));
            oBloque.Texto(s.substr(s.find('>')));
            if (i % 2 == 0) oBloque.piElegidos.push_back(static_cast<std::uint32_t>(i));
          }
        },
        [&](std::size_t iDesde, std::size_t iHasta, const Bloque& oBloque) {
          bEnOrden = bEnOrden && iDesde == iSiguiente && iHasta > iDesde;
          iSiguiente = iHasta;
          piEntregados.insert(piEntregados.end(), oBloque.piElegidos.begin(),
                              oBloque.piElegidos.end());
        });
    EXPECT_TRUE(bBien);
    EXPECT_TRUE(bEnOrden);
    EXPECT_EQ(iSiguiente, kElementos);
    EXPECT_EQ(piEntregados, piPares);
    // Compared in one piece: a mismatch would flood the listing.
    const std::string sTexto = oSalida.Capturado();
    EXPECT_EQ(sTexto.size(), sEsperado.size());
    EXPECT_TRUE(sTexto == sEsperado);
  }
}

// The first attempt at the oldest block stalls until that block has gone
// out, which only another thread's attempt at it can bring about; the
// stalled attempt then writes other text, which must never be seen.
TEST(Imprenta, UnBloqueDetenidoLoFormateaOtroHilo) {
  constexpr std::size_t kElementos = 300;
  constexpr std::size_t kPorBloque = 10;
  std::string sEsperado;
  for (std::size_t i = 0; i < kElementos; ++i) sEsperado += TextoDe(i);
  prueba::SalidaEnMemoria oSalida;
  Imprenta oImprenta(2, 64);
  ASSERT_TRUE(oImprenta.Lista());
  ASSERT_EQ(oImprenta.Hilos(), 2U);

  std::mutex oCerrojo;
  std::condition_variable oCambio;
  int iIntentos = 0;    // at the first block
  bool bSalio = false;  // the first block has gone out
  bool bNadieLoRehizo = false;
  const bool bBien = oImprenta.FormatearEnOrden(
      oSalida, kElementos,
      [&](std::size_t iDesde, std::size_t) { return std::min(iDesde + kPorBloque, kElementos); },
      [&](std::size_t iDesde, std::size_t iHasta, Bloque& oBloque) {
        if (iDesde == 0) {
          std::unique_lock<std::mutex> oLlave(oCerrojo);
          if (++iIntentos == 1) {
            bNadieLoRehizo =
                !oCambio.wait_for(oLlave, std::chrono::seconds(20), [&] { return bSalio; });
            oBloque.Texto("rancio");
            return;
          }
        }
        for (std::size_t i = iDesde; i < iHasta; ++i) oBloque.Texto(TextoDe(i));
      },
      [&](std::size_t iDesde, std::size_t, const Bloque&) {
        if (iDesde != 0) return;
        const std::lock_guard<std::mutex> oLlave(oCerrojo);
        bSalio = true;
        oCambio.notify_all();
      });
  EXPECT_TRUE(bBien);
  EXPECT_FALSE(bNadieLoRehizo) << "no other thread formatted the held-up block";
  EXPECT_EQ(iIntentos, 2);
  EXPECT_TRUE(oSalida.Capturado() == sEsperado);
}

TEST(Imprenta, UnaEscrituraFallidaParaEnSeguida) {
  for (const std::size_t iHilos : {1, 2, 7}) {
    SCOPED_TRACE(testing::Message() << iHilos << " hilos");
    std::FILE* pLleno = std::fopen("/dev/full", "w");
    ASSERT_NE(pLleno, nullptr);
    Salida oSalida(pLleno);
    constexpr std::size_t kBytes = 1 << 14;  // each block goes out on its own
    Imprenta oImprenta(iHilos, kBytes);
    ASSERT_TRUE(oImprenta.Lista());
    constexpr std::size_t kElementos = 10000000;
    constexpr std::size_t kPorBloque = kBytes / 8;
    std::atomic<std::size_t> iFormateados{0};
    const bool bBien = oImprenta.FormatearEnOrden(
        oSalida, kElementos, [&](std::size_t iDesde, std::size_t) { return iDesde + kPorBloque; },
        [&](std::size_t iDesde, std::size_t iHasta, Bloque& oBloque) {
          for (std::size_t i = iDesde; i < iHasta; ++i) oBloque.Texto("1234567,");
          ++iFormateados;
        });
    EXPECT_FALSE(bBien);
    EXPECT_EQ(oSalida.Error(), ENOSPC);
    // Those under way when the first write failed, and no more: the window
    // and one attempt a thread again.
    EXPECT_LE(iFormateados.load(), (Imprenta::kBloquesPorHilo + 2) * oImprenta.Hilos() + 1);
    std::fclose(pLleno);
  }
}

}  // namespace
}  // namespace quimeral
