#include "archivos/escriba.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <new>

#include "archivos/sumas.h"
#include "common/traduccion.h"
#include "salida/escritura.h"

namespace quimeral {

namespace {

constexpr std::size_t kCabecera = sizeof(std::uint64_t);
// Room in the pipe for the rows of a run that outpaces its disk for a
// while; the system's default (64 KiB) when it will not give more.
constexpr int kTuboDeseado = 1 << 20;
// A writer that found only a few rows waits this long before it reads
// again, so that rows sent one by one are written many at a time and the
// run seldom has to wake it. What a killed run sent meanwhile is still
// written: it waits in the pipe.
constexpr std::size_t kPocos = std::size_t{1} << 14;
constexpr long kPausaNs = 1'000'000;

// The writer's buffer, set aside before the fork: the writer itself only
// makes system calls. Room for a whole frame after a part of the next.
std::array<char, Escriba::kMayorEscritura> cBuffer;
static_assert(kCabecera == sizeof(std::uint64_t));

// Moves the rows of the whole frames among the first iLleno bytes of the
// buffer to its start, one after the other. Gives how many bytes of rows
// they are, and in iConsumidos how many bytes of frames they took.
std::size_t Juntar(std::size_t iLleno, std::size_t& iConsumidos) {
  std::size_t iFilas = 0;
  std::size_t i = 0;
  while (iLleno - i >= kCabecera) {
    std::uint64_t iLargo = 0;
    std::memcpy(&iLargo, cBuffer.data() + i, kCabecera);
    if (iLargo > Escriba::kMaximo) _exit(EPROTO);  // nothing this process sends
    if (iLleno - i - kCabecera < iLargo) break;
    std::memmove(cBuffer.data() + iFilas, cBuffer.data() + i + kCabecera, iLargo);
    iFilas += iLargo;
    i += kCabecera + iLargo;
  }
  iConsumidos = i;
  return iFilas;
}

static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "shared by two processes");

// Where the writer keeps the sums of its writes (-1: none) and how far
// that file is whole.
struct Sumas {
  int iArchivo = -1;
  std::uint64_t iTamano = 0;
};

// The sum of the write of bytes b that left the file iFin bytes long, after
// the sums before; a sum cut short is cut off again and ends the writer.
void Sumar(Sumas& s, std::string_view b, std::uint64_t iFin) {
  if (s.iArchivo < 0) return;
  char c[kMaxLineaDeSuma];
  const std::size_t n = LineaDeSuma(iFin, Huella(b), c);
  std::size_t iEscritos = 0;
  const int iError = EscribirTodo(s.iArchivo, {c, n}, iEscritos);
  if (iError == 0) {
    s.iTamano += n;
    return;
  }
  static_cast<void>(ftruncate(s.iArchivo, static_cast<off_t>(s.iTamano)));
  _exit(iError > 0 && iError < 256 ? iError : EIO);
}

// Writes n bytes of rows at the file's end, iTamano bytes into it, sums
// them, and tells the run the new size in pEntero. On a failure the file is
// cut back to its last whole row and the writer ends, its exit status the
// error number.
void EscribirFilas(int iArchivo, std::size_t n, std::uint64_t& iTamano,
                   std::atomic<std::uint64_t>* pEntero, Sumas& oSumas) {
  std::size_t iEscritos = 0;
  const int iError = EscribirTodo(iArchivo, {cBuffer.data(), n}, iEscritos);
  if (iError == 0) {
    iTamano += n;
    pEntero->store(iTamano, std::memory_order_release);
    Sumar(oSumas, {cBuffer.data(), n}, iTamano);
    return;
  }
  const std::string_view sHecho(cBuffer.data(), iEscritos);
  const std::size_t iFin = sHecho.rfind('\n');
  // A file at its size limit may still be made shorter.
  const int r = ftruncate(
      iArchivo, static_cast<off_t>(iTamano + (iFin == std::string_view::npos ? 0 : iFin + 1)));
  static_cast<void>(r);
  _exit(iError > 0 && iError < 256 ? iError : EIO);
}

// The writer process: frames "length (8 bytes), bytes" from iTubo to
// iArchivo, each whole or not at all, the file's size after each whole
// write in pEntero, and its sum in iSumas (when not -1). Ends at the end of
// the pipe (the run closed it or is gone), dropping a frame it got only
// part of.
[[noreturn]] void Escribir(int iTubo, int iArchivo, std::atomic<std::uint64_t>* pEntero,
                           int iSumas) {
  // Out of the run's process group: a kill of the group spares it.
  setpgid(0, 0);
  struct sigaction oIgnorar {};
  oIgnorar.sa_handler = SIG_IGN;
  sigemptyset(&oIgnorar.sa_mask);
  // A stop is for the run to ask; the writer ends when the run's pipe does.
  for (const int i : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGXFSZ}) {
    sigaction(i, &oIgnorar, nullptr);
  }
  std::uint64_t iTamano = pEntero->load(std::memory_order_acquire);
  Sumas oSumas{iSumas, 0};
  struct stat oEstado {};
  if (iSumas >= 0 && fstat(iSumas, &oEstado) == 0) {
    oSumas.iTamano = static_cast<std::uint64_t>(oEstado.st_size);
  }
  std::size_t iLleno = 0;
  for (;;) {
    const ssize_t r = read(iTubo, cBuffer.data() + iLleno, cBuffer.size() - iLleno);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) _exit(0);
    iLleno += static_cast<std::size_t>(r);
    std::size_t iConsumidos = 0;
    const std::size_t iFilas = Juntar(iLleno, iConsumidos);
    if (iFilas > 0) EscribirFilas(iArchivo, iFilas, iTamano, pEntero, oSumas);
    std::memmove(cBuffer.data(), cBuffer.data() + iConsumidos, iLleno - iConsumidos);
    iLleno -= iConsumidos;
    if (static_cast<std::size_t>(r) < kPocos) {
      const timespec oPausa{0, kPausaNs};
      nanosleep(&oPausa, nullptr);
    }
  }
}

// Every descriptor from 3 up but those the writer keeps (-1: none), so
// that the pipe ends when the run closes it.
void CerrarLosDemas(std::array<int, 4> iGuardados) {
  std::sort(iGuardados.begin(), iGuardados.end());
  unsigned iDesde = 3;
  for (const int i : iGuardados) {
    if (i < 0) continue;
    const auto u = static_cast<unsigned>(i);
    if (u > iDesde) close_range(iDesde, u - 1, 0);
    iDesde = std::max(iDesde, u + 1);
  }
  close_range(iDesde, ~0U, 0);
}

// Writes both parts whole, again after a write cut short by a signal.
int EscribirDosPartes(int iTubo, std::string_view sPrimera, std::string_view sSegunda) {
  iovec oPartes[2] = {{const_cast<char*>(sPrimera.data()), sPrimera.size()},
                      {const_cast<char*>(sSegunda.data()), sSegunda.size()}};
  iovec* p = oPartes;
  int iQuedan = 2;
  while (iQuedan > 0) {
    ssize_t n = writev(iTubo, p, iQuedan);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    while (iQuedan > 0 && static_cast<std::size_t>(n) >= p->iov_len) {
      n -= static_cast<ssize_t>(p->iov_len);
      ++p;
      --iQuedan;
    }
    if (iQuedan > 0) {
      p->iov_base = static_cast<char*>(p->iov_base) + n;
      p->iov_len -= static_cast<std::size_t>(n);
    }
  }
  return 0;
}

}  // namespace

Escriba::~Escriba() { Terminar(); }

bool Escriba::Empezar(int iArchivo, int iHeredado, int iSumas) {
  // The size up to which the file is whole, where both processes see it.
  void* pCompartido = mmap(nullptr, sizeof(std::atomic<std::uint64_t>), PROT_READ | PROT_WRITE,
                           MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (pCompartido == MAP_FAILED) return false;
  // A file written on at its end starts whole where it ended.
  struct stat oEstado {};
  const std::uint64_t iTamano =
      fstat(iArchivo, &oEstado) == 0 ? static_cast<std::uint64_t>(oEstado.st_size) : 0;
  auto* pEntero = new (pCompartido) std::atomic<std::uint64_t>(iTamano);
  int iIda[2];
  if (pipe2(iIda, O_CLOEXEC) != 0) {
    munmap(pCompartido, sizeof *pEntero);
    return false;
  }
  fcntl(iIda[1], F_SETPIPE_SZ, kTuboDeseado);  // the default size serves too
  const pid_t p = fork();
  if (p == 0) {
    CerrarLosDemas({iIda[0], iArchivo, iHeredado, iSumas});
    Escribir(iIda[0], iArchivo, pEntero, iSumas);
  }
  close(iIda[0]);
  if (p < 0) {
    close(iIda[1]);
    munmap(pCompartido, sizeof *pEntero);
    return false;
  }
  if (iSumas >= 0) close(iSumas);  // the writer's alone
  // Here as well as in the writer, so that it is out of the group before
  // the first row is sent, whichever of the two runs first.
  setpgid(p, p);
  iArchivo_ = iArchivo;  // kept to cut the file back should the writer be killed
  pEntero_ = pEntero;
  iTubo_ = iIda[1];
  iProceso_ = p;
  iError_ = 0;
  iFinal_ = 0;
  return true;
}

int Escriba::Enviar(std::string_view sBloque) {
  if (iTubo_ < 0) return iError_ != 0 ? iError_ : EBADF;
  while (!sBloque.empty()) {
    // Frames of whole rows where the rows allow it.
    std::size_t n = sBloque.size();
    if (n > kMaximo) {
      const std::size_t iFin = sBloque.substr(0, kMaximo).rfind('\n');
      n = iFin == std::string_view::npos ? kMaximo : iFin + 1;
    }
    if (EnviarMarco(sBloque.substr(0, n)) != 0) {
      // The writer is gone: its status tells why.
      if (Terminar() == 0) iError_ = kPerdido;
      return iError_;
    }
    sBloque.remove_prefix(n);
  }
  return 0;
}

int Escriba::EnviarMarco(std::string_view sMarco) const {
  const std::uint64_t iLargo = sMarco.size();
  char cLargo[kCabecera];
  std::memcpy(cLargo, &iLargo, kCabecera);
  // One call a frame: a run killed in between leaves no header alone.
  return EscribirDosPartes(iTubo_, {cLargo, kCabecera}, sMarco);
}

int Escriba::Terminar() {
  if (iTubo_ < 0) return iError_;
  close(iTubo_);
  iTubo_ = -1;
  int iEstado = 0;
  while (waitpid(iProceso_, &iEstado, 0) < 0) {
    if (errno != EINTR) {
      iEstado = 0;
      break;
    }
  }
  iProceso_ = -1;
  iFinal_ = iEstado;
  if (WIFEXITED(iEstado)) {
    iError_ = WEXITSTATUS(iEstado);
  } else if (WIFSIGNALED(iEstado)) {
    iError_ = kPerdido;
    // Killed, perhaps in the middle of a write: back to its last whole one.
    const auto iEntero = static_cast<off_t>(pEntero_->load(std::memory_order_acquire));
    struct stat oEstado {};
    if (fstat(iArchivo_, &oEstado) == 0 && oEstado.st_size > iEntero) {
      static_cast<void>(ftruncate(iArchivo_, iEntero));
    }
  }
  close(iArchivo_);
  iArchivo_ = -1;
  munmap(pEntero_, sizeof *pEntero_);
  pEntero_ = nullptr;
  return iError_;
}

std::string Escriba::Motivo() const {
  if (WIFSIGNALED(iFinal_)) {
    const int iSenal = WTERMSIG(iFinal_);
    const char* sNombre = strsignal(iSenal);
    if (sNombre == nullptr) return Tr("its writer process was killed by signal {0}", iSenal);
    return Tr("its writer process was killed by signal {0} ({1})", iSenal, sNombre);
  }
  return Tr("its writer process ended before its time");
}

}  // namespace quimeral
