// The lab's files: rows reach the disk whole, in order, and the first
// failure, of opening or of writing, is the one reported.
#include "archivos/archivo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "prueba.h"
#include "salida/salida.h"

namespace quimeral::lab {
namespace {

std::string Fila(std::size_t iBytes, char cRelleno) {
  std::string s(iBytes - 1, cRelleno);
  s += '\n';
  return s;
}

TEST(Archivo, LasFilasLleganEnterasYEnOrden) {
  struct Caso {
    std::vector<std::size_t> iFilas;
    std::size_t iEnviadoAntesDeCerrar;  // what must have gone out already
  };
  const Caso kCasos[] = {
      {{100, 200}, 0},                 // both wait in the buffer
      {{60000, 10000}, 60000},         // the second does not fit: the first goes alone
      {{70000}, 70000},                // larger than the buffer: out at once
      {{30000, 30000, 30000}, 60000},  // two fit, the third waits
      {{65536, 1}, 65536},             // exactly the buffer, then a byte
  };
  for (const Caso& oCaso : kCasos) {
    SCOPED_TRACE(testing::Message()
                 << oCaso.iFilas.size() << " filas, la primera de " << oCaso.iFilas.front());
    const prueba::DirectorioTemporal oDir;
    const std::string sRuta = (oDir.Ruta() / "filas.csv").string();
    Archivo oArchivo;
    ASSERT_TRUE(oArchivo.Abrir(sRuta).Bien());
    // The same rows through the buffer alone, to see each block it sends.
    std::vector<std::string> sEnviados;
    Salida oSalida(Salida::Envio([&sEnviados](std::string_view s) {
      sEnviados.emplace_back(s);
      return 0;
    }));
    std::string sEsperado;
    char cRelleno = 'a';
    for (const std::size_t iBytes : oCaso.iFilas) {
      const std::string sFila = Fila(iBytes, cRelleno++);
      oArchivo.Escribir(sFila);
      oSalida.Pieza(sFila);
      sEsperado += sFila;
    }
    std::size_t iEnviado = 0;
    for (const std::string& s : sEnviados) {
      EXPECT_EQ(s.back(), '\n') << "a block that ends mid-row";
      iEnviado += s.size();
    }
    EXPECT_EQ(iEnviado, oCaso.iEnviadoAntesDeCerrar);
    EXPECT_TRUE(oArchivo.Cerrar().Bien());
    EXPECT_TRUE(prueba::LeerArchivo(sRuta) == sEsperado);
  }
}

TEST(Archivo, CuentaElPrimerFallo) {
  Archivo oSinCarpeta;
  const std::string sSinCarpeta = "/no-existe-esta-carpeta/x.csv";
  const Resultado oAbierto = oSinCarpeta.Abrir(sSinCarpeta);
  EXPECT_EQ(oAbierto.eEstado, Estado::kSalidaFallida);
  EXPECT_EQ(oAbierto.sMotivos, std::vector<std::string>{"could not write " + sSinCarpeta + ": " +
                                                        std::strerror(ENOENT)});
  EXPECT_FALSE(oSinCarpeta.Bien());
  EXPECT_EQ(oSinCarpeta.Error(), ENOENT);

  Archivo oLleno;
  ASSERT_TRUE(oLleno.Abrir("/dev/full").Bien());
  oLleno.Escribir("fila\n");
  EXPECT_TRUE(oLleno.Bien());  // still in the buffer
  EXPECT_FALSE(oLleno.Vaciar().Bien());
  EXPECT_EQ(oLleno.Error(), ENOSPC);
  oLleno.Escribir("otra\n");
  const Resultado oCerrado = oLleno.Cerrar();
  EXPECT_EQ(oLleno.Error(), ENOSPC);
  EXPECT_EQ(oCerrado.eEstado, Estado::kSalidaFallida);
  EXPECT_EQ(oCerrado.sMotivos, std::vector<std::string>{std::string("could not write /dev/full: ") +
                                                        std::strerror(ENOSPC)});
}

// A kill of the run's whole process group (a shell's Ctrl-\\, `timeout -s
// KILL`) spares the writer, which then writes every row it was sent.
TEST(Escriba, UnaMuerteDelGrupoLaRespetaYEscribeLoEnviado) {
  constexpr int kFilas = 5000;
  const std::string sFila = Fila(60, 'x');
  const prueba::DirectorioTemporal oDir;
  const std::string sRuta = (oDir.Ruta() / "filas.csv").string();
  int iAviso[2];    // the run tells the writer's pid once every row is sent
  int iTestigo[2];  // held by the writer (as its standard output) until it ends
  ASSERT_EQ(pipe(iAviso), 0);
  ASSERT_EQ(pipe(iTestigo), 0);
  const pid_t iCorrida = fork();
  ASSERT_GE(iCorrida, 0);
  if (iCorrida == 0) {  // the run: a group of its own, as a shell makes one
    setpgid(0, 0);
    dup2(iTestigo[1], STDOUT_FILENO);
    const int iArchivo = open(sRuta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    Escriba oEscriba;
    if (iArchivo < 0 || !oEscriba.Empezar(iArchivo)) _exit(1);
    for (int k = 0; k < kFilas; ++k) {
      if (oEscriba.Enviar(sFila) != 0) _exit(1);
    }
    const pid_t iEscriba = oEscriba.Proceso();
    if (write(iAviso[1], &iEscriba, sizeof iEscriba) != sizeof iEscriba) _exit(1);
    pause();
    _exit(1);
  }
  setpgid(iCorrida, iCorrida);
  close(iAviso[1]);
  close(iTestigo[1]);
  pid_t iEscriba = -1;
  ASSERT_EQ(read(iAviso[0], &iEscriba, sizeof iEscriba), static_cast<ssize_t>(sizeof iEscriba));
  EXPECT_NE(getpgid(iEscriba), iCorrida) << "the writer is in the run's group";
  kill(-iCorrida, SIGKILL);
  int iEstado = 0;
  ASSERT_EQ(waitpid(iCorrida, &iEstado, 0), iCorrida);
  EXPECT_TRUE(WIFSIGNALED(iEstado));
  // The writer ends once it has written what it was sent: its end of the
  // pipe closes. Bounded, so that a writer that hangs fails the test.
  const auto tLimite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char c = 0;
  pollfd oSondeo{iTestigo[0], POLLIN, 0};
  while (poll(&oSondeo, 1, 100) >= 0 && std::chrono::steady_clock::now() < tLimite) {
    if ((oSondeo.revents & (POLLIN | POLLHUP)) != 0 && read(iTestigo[0], &c, 1) <= 0) break;
  }
  ASSERT_LT(std::chrono::steady_clock::now(), tLimite) << "the writer did not end";
  close(iAviso[0]);
  close(iTestigo[0]);
  std::string sEsperado;
  for (int k = 0; k < kFilas; ++k) sEsperado += sFila;
  EXPECT_TRUE(prueba::LeerArchivo(sRuta) == sEsperado);
}

// A writer killed in the middle of a write (here: part of a row added by
// hand once it is dead) is told as such, and the file is cut back to its
// last whole row.
TEST(Escriba, MuertoSeDiceYSuArchivoAcabaEnUnaFila) {
  const prueba::DirectorioTemporal oDir;
  const std::string sRuta = (oDir.Ruta() / "filas.csv").string();
  const int iArchivo = open(sRuta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ASSERT_GE(iArchivo, 0);
  // The writer writes a write's sum only once it has noted the write, so
  // the sum's line shows when it has.
  const std::string sSumas = sRuta + ".sums";
  const int iSumas = open(sSumas.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  ASSERT_GE(iSumas, 0);
  Escriba oEscriba;
  ASSERT_TRUE(oEscriba.Empezar(iArchivo, -1, iSumas));
  ASSERT_EQ(oEscriba.Enviar("1,a\n2,b\n"), 0);
  const pid_t iEscriba = oEscriba.Proceso();
  // Killed once the rows are on disk and it has noted so (a writer killed
  // before it notes a write loses that write's rows, never more than those).
  const auto Anotada = [&] {
    const std::string s = prueba::LeerArchivo(sSumas);
    return s.rfind("8 ", 0) == 0 && s.back() == '\n';
  };
  const auto tLimite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Anotada() && std::chrono::steady_clock::now() < tLimite) usleep(1000);
  ASSERT_TRUE(Anotada()) << "the writer did not note its write";
  kill(iEscriba, SIGKILL);
  siginfo_t oInfo{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(iEscriba), &oInfo, WEXITED | WNOWAIT), 0);
  {
    std::ofstream oCorte(sRuta, std::ios::app | std::ios::binary);
    oCorte << "3,";
  }
  EXPECT_EQ(oEscriba.Terminar(), Escriba::kPerdido);
  EXPECT_EQ(oEscriba.Motivo().rfind("its writer process was killed by signal 9", 0), 0U)
      << oEscriba.Motivo();
  EXPECT_EQ(prueba::LeerArchivo(sRuta), "1,a\n2,b\n");
}

}  // namespace
}  // namespace quimeral::lab
