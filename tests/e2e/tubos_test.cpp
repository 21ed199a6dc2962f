// Inputs of unknown size, end to end: a design that comes through a FIFO,
// as `(echo iTotalOrg; yes 1) | quimeral --design /dev/stdin` sends it,
// is read whole when it is short and refused with status 3, naming the
// size, when it would not fit, never left to the out-of-memory killer.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

namespace fs = std::filesystem;

// Writes sCabecera, then sFila iVeces times (0: for as long as it is read),
// into the FIFO oRuta once the program opens it. Nothing waits for ever:
// the open is given up after 60 s, and a write ends once the reader is gone
// (the harness kills a program that outlives its time).
class Alimentador {
 public:
  Alimentador(fs::path oRuta, std::string sCabecera, std::string sFila, std::uint64_t iVeces)
      : t_([this, oRuta, sCabecera, sFila, iVeces] {
          Alimentar(oRuta, sCabecera, sFila, iVeces);
        }) {}
  ~Alimentador() {
    bFin_ = true;
    t_.join();
  }
  Alimentador(const Alimentador&) = delete;
  Alimentador& operator=(const Alimentador&) = delete;

 private:
  void Alimentar(const fs::path& oRuta, const std::string& sCabecera, const std::string& sFila,
                 std::uint64_t iVeces) {
    // A reader that goes away is a failed write here, not a signal.
    sigset_t oSenales;
    sigemptyset(&oSenales);
    sigaddset(&oSenales, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &oSenales, nullptr);
    const auto tLimite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int iTubo = -1;
    while (!bFin_ && std::chrono::steady_clock::now() < tLimite) {
      iTubo = open(oRuta.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (iTubo >= 0 || errno != ENXIO) break;  // ENXIO: no reader yet
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (iTubo < 0) return;
    fcntl(iTubo, F_SETFL, fcntl(iTubo, F_GETFL) & ~O_NONBLOCK);
    std::string sBloque;
    while (sBloque.size() < (std::size_t{64} << 10)) sBloque += sFila;
    const std::uint64_t iPorBloque = sBloque.size() / sFila.size();
    bool bBien = Escribir(iTubo, sCabecera);
    for (std::uint64_t i = 0; bBien && !bFin_ && (iVeces == 0 || i < iVeces); i += iPorBloque) {
      const std::uint64_t n = iVeces == 0 ? iPorBloque : std::min(iPorBloque, iVeces - i);
      bBien = Escribir(iTubo, std::string_view(sBloque).substr(0, n * sFila.size()));
    }
    close(iTubo);
  }

  static bool Escribir(int iTubo, std::string_view s) {
    while (!s.empty()) {
      const ssize_t n = write(iTubo, s.data(), s.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      s.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  std::atomic<bool> bFin_{false};
  std::thread t_;
};

Proceso DisenoPorFifo(const DirectorioTemporal& d, std::uint64_t iFilas) {
  const fs::path oFifo = d.Ruta() / "fifo";
  EXPECT_EQ(mkfifo(oFifo.c_str(), 0600), 0);
  Ejecucion e;
  e.oDirectorio = d.Ruta();
  e.oArgumentos = {"--design", "fifo", "--print-design"};
  e.iPlazoSegundos = 60;
  // The program's own mapping is well under this; the rest is the budget.
  e.oTopeMemoria = std::uint64_t{128} << 20;
  const Alimentador oAlimentador(oFifo, "iTotalOrg\n", "1\n", iFilas);
  return Correr(e);
}

TEST(Tubos, DisenoSinFinSeRechazaNombrandoLaMemoria) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
  DirectorioTemporal d;
  d.Escribir("Quimeral.ini", LeerArchivo(fs::path(QUIMERAL_EJEMPLOS) / "pequeno.ini"));

  const Proceso oCorto = DisenoPorFifo(d, 3);
  ASSERT_FALSE(oCorto.bVencido);
  EXPECT_EQ(oCorto.iEstado, 0) << oCorto.sErrores;
  EXPECT_EQ(oCorto.sSalida, "iTotalOrg\n1\n1\n1\n");

  fs::remove(d.Ruta() / "fifo");
  const Proceso r = DisenoPorFifo(d, 0);
  ASSERT_FALSE(r.bVencido) << "still reading after 60 s";
  EXPECT_EQ(r.iSenal, 0);
  EXPECT_EQ(r.iEstado, 3) << r.sErrores;
  EXPECT_EQ(r.sSalida, "");
  EXPECT_NE(r.sErrores.find("quimeral: out of memory: --design fifo: line "), std::string::npos)
      << r.sErrores;
  EXPECT_NE(r.sErrores.find(": the design's points read so far already need "), std::string::npos)
      << r.sErrores;
}

}  // namespace
}  // namespace quimeral::e2e
