#include "archivos/escriba.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "salida/escritura.h"

namespace quimeral {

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

// The answer to a frame: 0 once written, else the error number (below 256).
void Responder(int iRespuesta, int iError) {
  const char c = static_cast<char>(iError < 256 ? iError : EIO);
  std::size_t iEscritos = 0;
  // A run that is gone reads no answer: nothing to do about it.
  static_cast<void>(EscribirTodo(iRespuesta, {&c, 1}, iEscritos));
}

// The writer process: frames "length (8 bytes), bytes" from iTubo to
// iArchivo, each whole or not at all, each answered on iRespuesta. Ends at
// the end of the pipe, or at a write that failed, the file then cut back
// to its last whole row.
[[noreturn]] void Escribir(int iTubo, int iRespuesta, int iArchivo) {
  struct sigaction oIgnorar {};
  oIgnorar.sa_handler = SIG_IGN;
  sigemptyset(&oIgnorar.sa_mask);
  // A stop is for the run to ask; the writer ends when the run's pipe does.
  for (const int i : {SIGINT, SIGTERM, SIGPIPE, SIGXFSZ}) sigaction(i, &oIgnorar, nullptr);
  // A file written on at its end starts where it ended.
  struct stat oEstado {};
  std::uint64_t iTamano =
      fstat(iArchivo, &oEstado) == 0 ? static_cast<std::uint64_t>(oEstado.st_size) : 0;
  for (;;) {
    std::uint64_t iLargo = 0;
    if (!LeerTodo(iTubo, reinterpret_cast<char*>(&iLargo), sizeof iLargo)) _exit(0);
    if (iLargo > cBloque.size() || !LeerTodo(iTubo, cBloque.data(), iLargo)) _exit(0);
    std::size_t iEscritos = 0;
    const int iError = EscribirTodo(iArchivo, {cBloque.data(), iLargo}, iEscritos);
    if (iError != 0) {
      const std::string_view sHecho(cBloque.data(), iEscritos);
      const std::size_t iFin = sHecho.rfind('\n');
      // A file at its size limit may still be made shorter.
      const int r = ftruncate(
          iArchivo, static_cast<off_t>(iTamano + (iFin == std::string_view::npos ? 0 : iFin + 1)));
      static_cast<void>(r);
      Responder(iRespuesta, iError);
      _exit(0);
    }
    iTamano += iLargo;
    Responder(iRespuesta, 0);
  }
}

// Every descriptor from 3 up but the three the writer keeps, so that each
// pipe ends when the run closes it.
void CerrarLosDemas(std::array<int, 3> iGuardados) {
  std::sort(iGuardados.begin(), iGuardados.end());
  unsigned iDesde = 3;
  for (const int i : iGuardados) {
    const auto u = static_cast<unsigned>(i);
    if (u > iDesde) close_range(iDesde, u - 1, 0);
    iDesde = std::max(iDesde, u + 1);
  }
  close_range(iDesde, ~0U, 0);
}

}  // namespace

Escriba::~Escriba() { Terminar(); }

bool Escriba::Empezar(int iArchivo) {
  int iIda[2];
  int iVuelta[2];
  if (pipe2(iIda, O_CLOEXEC) != 0) return false;
  if (pipe2(iVuelta, O_CLOEXEC) != 0) {
    close(iIda[0]);
    close(iIda[1]);
    return false;
  }
  const pid_t p = fork();
  if (p == 0) {
    CerrarLosDemas({iIda[0], iVuelta[1], iArchivo});
    Escribir(iIda[0], iVuelta[1], iArchivo);
  }
  close(iIda[0]);
  close(iVuelta[1]);
  if (p < 0) {
    close(iIda[1]);
    close(iVuelta[0]);
    return false;
  }
  close(iArchivo);
  iTubo_ = iIda[1];
  iRespuesta_ = iVuelta[0];
  iProceso_ = p;
  return true;
}

int Escriba::Enviar(std::string_view sBloque) {
  if (iTubo_ < 0) return EBADF;
  while (!sBloque.empty()) {
    // Frames of whole rows where the rows allow it.
    std::size_t n = sBloque.size();
    if (n > kMaximo) {
      const std::size_t iFin = sBloque.substr(0, kMaximo).rfind('\n');
      n = iFin == std::string_view::npos ? kMaximo : iFin + 1;
    }
    if (const int iError = EnviarMarco(sBloque.substr(0, n)); iError != 0) {
      Terminar();
      return iError;
    }
    sBloque.remove_prefix(n);
  }
  return 0;
}

int Escriba::EnviarMarco(std::string_view sMarco) const {
  const std::uint64_t iLargo = sMarco.size();
  char cLargo[sizeof iLargo];
  std::memcpy(cLargo, &iLargo, sizeof iLargo);
  std::size_t iEscritos = 0;
  int iError = EscribirTodo(iTubo_, {cLargo, sizeof cLargo}, iEscritos);
  if (iError == 0) iError = EscribirTodo(iTubo_, sMarco, iEscritos);
  // Written when the writer says so: the file holds what was sent, as if
  // this process had written it.
  char cRespuesta = 0;
  if (!LeerTodo(iRespuesta_, &cRespuesta, 1)) return iError != 0 ? iError : EIO;
  return static_cast<unsigned char>(cRespuesta);
}

void Escriba::Terminar() {
  if (iTubo_ < 0) return;
  close(iTubo_);
  close(iRespuesta_);
  iTubo_ = -1;
  iRespuesta_ = -1;
  int iEstado = 0;
  while (waitpid(iProceso_, &iEstado, 0) < 0) {
    if (errno != EINTR) break;
  }
  iProceso_ = -1;
}

}  // namespace quimeral
