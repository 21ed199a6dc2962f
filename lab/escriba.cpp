#include "lab/escriba.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "common/escritura.h"

namespace quimeral::lab {

namespace {

// The writer's buffer, set aside before the fork: the writer itself only
// makes system calls.
std::array<char, Escriba::kMaximo> cBloque;

// Reads exactly n bytes; false at the end of the pipe (or an error) first.
bool LeerTodo(int iTubo, char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t r = read(iTubo, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// The writer process: frames "length (8 bytes), bytes" from iTubo to
// iArchivo, each whole or not at all. Ends with status 0, or the error
// number of the write that failed, the file cut back to its last row.
[[noreturn]] void Escribir(int iTubo, int iArchivo) {
  struct sigaction oIgnorar {};
  oIgnorar.sa_handler = SIG_IGN;
  sigemptyset(&oIgnorar.sa_mask);
  // A stop is for the run to ask; the writer ends when the run's pipe does.
  for (const int i : {SIGINT, SIGTERM, SIGPIPE, SIGXFSZ}) sigaction(i, &oIgnorar, nullptr);
  std::uint64_t iTamano = 0;
  for (;;) {
    std::uint64_t iLargo = 0;
    if (!LeerTodo(iTubo, reinterpret_cast<char*>(&iLargo), sizeof iLargo)) _exit(0);
    if (iLargo > cBloque.size() || !LeerTodo(iTubo, cBloque.data(), iLargo)) _exit(0);
    std::size_t iEscritos = 0;
    if (const int iError = EscribirTodo(iArchivo, {cBloque.data(), iLargo}, iEscritos);
        iError != 0) {
      const std::string_view sHecho(cBloque.data(), iEscritos);
      const std::size_t iFin = sHecho.rfind('\n');
      // A file at its size limit may still be made shorter.
      const int r = ftruncate(
          iArchivo, static_cast<off_t>(iTamano + (iFin == std::string_view::npos ? 0 : iFin + 1)));
      static_cast<void>(r);
      _exit(iError < 256 ? iError : EIO);
    }
    iTamano += iLargo;
  }
}

}  // namespace

Escriba::~Escriba() { Terminar(); }

bool Escriba::Empezar(int iArchivo) {
  int iExtremos[2];
  if (pipe2(iExtremos, O_CLOEXEC) != 0) return false;
  const pid_t p = fork();
  if (p < 0) {
    close(iExtremos[0]);
    close(iExtremos[1]);
    return false;
  }
  if (p == 0) {
    close(iExtremos[1]);
    // Nothing else of the run's stays open in the writer, so that each
    // pipe ends when the run closes it.
    const int iBajo = std::min(iExtremos[0], iArchivo);
    const int iAlto = std::max(iExtremos[0], iArchivo);
    close_range(3, static_cast<unsigned>(iBajo) - 1, 0);
    close_range(static_cast<unsigned>(iBajo) + 1, static_cast<unsigned>(iAlto) - 1, 0);
    close_range(static_cast<unsigned>(iAlto) + 1, ~0U, 0);
    Escribir(iExtremos[0], iArchivo);
  }
  close(iExtremos[0]);
  close(iArchivo);
  iTubo_ = iExtremos[1];
  iProceso_ = p;
  return true;
}

int Escriba::Enviar(std::string_view sBloque) {
  if (iTubo_ < 0) return EBADF;
  const std::uint64_t iLargo = sBloque.size();
  char cLargo[sizeof iLargo];
  std::memcpy(cLargo, &iLargo, sizeof iLargo);
  std::size_t iEscritos = 0;
  int iError = EscribirTodo(iTubo_, {cLargo, sizeof cLargo}, iEscritos);
  if (iError == 0) iError = EscribirTodo(iTubo_, sBloque, iEscritos);
  if (iError == EPIPE) return Terminar();  // the writer ended: its reason
  return iError;
}

int Escriba::Esperar() {
  int iEstado = 0;
  while (waitpid(iProceso_, &iEstado, 0) < 0) {
    if (errno != EINTR) return EIO;
  }
  iProceso_ = -1;
  if (WIFEXITED(iEstado)) return WEXITSTATUS(iEstado);
  return EIO;
}

int Escriba::Terminar() {
  if (iTubo_ < 0) return 0;
  close(iTubo_);
  iTubo_ = -1;
  return Esperar();
}

}  // namespace quimeral::lab
