/*
 * Starts the program with fork and execve and gathers how it ended and what it printed, then
 * offers helpers that slice and check that text. Correr builds the environment and argument arrays
 * first, since between fork and exec Hijo may only rearrange descriptors, limits and identity. The
 * parent then reads both pipes until each is closed, sending the run's signal and enforcing the
 * byte cap and the deadline from the same loop, and reaps the child afterwards. A child that
 * cannot be set up ends with 126, and one whose execve fails with 127, so both reach the caller as
 * ordinary exit statuses.
 */
#include "e2e/ejecucion.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace quimeral::e2e {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it must be called straight after the failing call, before anything else can
// change it.
[[noreturn]] void FallaDelSistema(const char* sQue) {
  throw std::system_error(errno, std::generic_category(), sQue);
}

// The environment of the child: ours, with the scripted clock preloaded when
// asked for. Preloading puts the shim before the sanitizers' runtime, which
// they would refuse unless told not to check.
std::vector<std::string> Entorno(const Ejecucion& e) {
  std::vector<std::string> oEntorno;
  std::string sAsan;
  for (char** p = environ; *p != nullptr; ++p) {
    const std::string_view s(*p);
    if (s.starts_with("LD_PRELOAD=") || s.starts_with("QUIMERAL_RELOJ_INICIO=")) continue;
    if (s.starts_with("LANG=") || s.starts_with("LANGUAGE=") || s.starts_with("LC_") ||
        s.starts_with("LOCPATH=")) {
      continue;
    }
    // Held back instead of copied, so that the clock's option can be joined to it in a single
    // entry: "detect_leaks=0" becomes "detect_leaks=0:verify_asan_link_order=0".
    if (s.starts_with("ASAN_OPTIONS=")) {
      sAsan = s.substr(std::strlen("ASAN_OPTIONS="));
      continue;
    }
    oEntorno.emplace_back(s);
  }
  if (e.oPrimerSegundo) {
    oEntorno.push_back("LD_PRELOAD=" QUIMERAL_RELOJ_FALSO);
    oEntorno.push_back("QUIMERAL_RELOJ_INICIO=" + std::to_string(*e.oPrimerSegundo));
    sAsan += sAsan.empty() ? "" : ":";
    sAsan += "verify_asan_link_order=0";
  }
  if (!sAsan.empty()) oEntorno.push_back("ASAN_OPTIONS=" + sAsan);
  // Last, after the inherited locale variables were dropped, so a LANG given by the run does not
  // compete with ours.
  oEntorno.insert(oEntorno.end(), e.oEntorno.begin(), e.oEntorno.end());
  return oEntorno;
}

// In the child, between fork and exec: only async-signal-safe calls.
// sProcesos: the cgroup.procs file of the group to move into, or null.
[[noreturn]] void Hijo(const char* sDirectorio, const Ejecucion& e, const char* sProcesos,
                       int iSalida, int iErrores, char* const* pArgumentos, char* const* pEntorno) {
  std::signal(SIGPIPE, SIG_DFL);  // the program decides for itself
  if (sProcesos != nullptr) {     // before any privilege is dropped
    // Writing "0" to cgroup.procs moves the writing process itself, so the child needs no pid of
    // its own in text form.
    const int iGrupo = open(sProcesos, O_WRONLY | O_CLOEXEC);
    if (iGrupo < 0 || write(iGrupo, "0\n", 2) != 2) _exit(126);
    close(iGrupo);
  }
  if (e.eBlanco == Blanco::kGrupo && setpgid(0, 0) != 0) _exit(126);
  if (e.bSinPrivilegios && geteuid() == 0) {
    constexpr uid_t kNadie = 65534;
    // The order matters: once setuid has given up root, the groups can no longer be changed.
    if (setgroups(0, nullptr) != 0 || setgid(kNadie) != 0 || setuid(kNadie) != 0) _exit(126);
  }
  // Done after the change of user, so that user must be able to enter the directory.
  if (chdir(sDirectorio) != 0) _exit(126);
  for (const auto& [oTope, iRecurso] :
       {std::pair{e.oTopeMemoria, RLIMIT_AS}, std::pair{e.oTopeArchivo, RLIMIT_FSIZE}}) {
    if (!oTope) continue;
    // Soft and hard limit are equal, so an unprivileged program cannot raise its own limit again.
    const rlimit oLimite{*oTope, *oTope};
    if (setrlimit(iRecurso, &oLimite) != 0) _exit(126);
  }
  const int iNulo = open("/dev/null", O_RDONLY);
  if (iNulo < 0 || dup2(iNulo, STDIN_FILENO) < 0) _exit(126);
  switch (e.eDestino) {
    case Destino::kTubo:
    case Destino::kTuboQueSeCierra:
      // The pipe ends are close-on-exec but a dup2 copy is not: descriptor 1 survives execve while
      // the originals vanish.
      if (dup2(iSalida, STDOUT_FILENO) < 0) _exit(126);
      break;
    case Destino::kTuboSinEspera:
      if (dup2(iSalida, STDOUT_FILENO) < 0) _exit(126);
      // The flag belongs to the writing end's open file description; the parent's reading end
      // still blocks.
      if (fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK) != 0) {
        _exit(126);
      }
      break;
    case Destino::kCerrada: close(STDOUT_FILENO); break;
    case Destino::kLleno: {
      const int iLleno = open("/dev/full", O_WRONLY);
      if (iLleno < 0 || dup2(iLleno, STDOUT_FILENO) < 0) _exit(126);
      break;
    }
  }
  if (e.bErroresCerrados) {
    close(STDERR_FILENO);
  } else if (dup2(iErrores, STDERR_FILENO) < 0) {
    _exit(126);
  }
  // Returns only on failure. _exit, unlike exit, does not flush stdio buffers copied from the
  // parent, which would print their contents twice.
  execve(pArgumentos[0], pArgumentos, pEntorno);
  _exit(127);
}

// The processes iPadre started that are still there.
std::vector<pid_t> Hijos(pid_t iPadre) {
  // When the process is already gone the file cannot be opened, the loop reads nothing and the
  // list is empty.
  const std::string sRuta =
      "/proc/" + std::to_string(iPadre) + "/task/" + std::to_string(iPadre) + "/children";
  std::ifstream oLista(sRuta);
  std::vector<pid_t> oHijos;
  for (pid_t p = 0; oLista >> p;) oHijos.push_back(p);
  return oHijos;
}

// Sends iSenal where e says; false when there is nobody to send it to yet
// (the program has not started its writers).
bool Senalar(pid_t iHijo, const Ejecucion& e) {
  switch (e.eBlanco) {
    case Blanco::kPrograma: kill(iHijo, e.iSenal); return true;
    // A negative pid addresses the process group whose id is iHijo.
    case Blanco::kGrupo: kill(-iHijo, e.iSenal); return true;
    case Blanco::kEscritores: {
      const std::vector<pid_t> oHijos = Hijos(iHijo);
      for (const pid_t p : oHijos) kill(p, e.iSenal);
      return !oHijos.empty();
    }
  }
  return true;
}

}  // namespace

// Throws std::system_error when a system call of the parent fails; a program that fails is
// reported in the result instead.
Proceso Correr(const Ejecucion& e) {
  // Everything the child needs is made before the fork.
  std::string sPrograma = QUIMERAL_BIN;
  std::vector<std::string> oEntorno = Entorno(e);
  std::vector<char*> pEntorno;
  // These pointers lead into the strings of oEntorno, which must not be resized or changed before
  // the fork.
  for (std::string& s : oEntorno) pEntorno.push_back(s.data());
  pEntorno.push_back(nullptr);
  std::vector<std::string> oArgumentos = e.oArgumentos;
  std::vector<char*> pArgumentos = {sPrograma.data()};
  for (std::string& s : oArgumentos) pArgumentos.push_back(s.data());
  pArgumentos.push_back(nullptr);
  const std::string sDirectorio = e.oDirectorio.string();
  const std::string sProcesos = e.oGrupo.empty() ? "" : (e.oGrupo / "cgroup.procs").string();

  int iSalida[2];
  int iErrores[2];
  if (pipe2(iSalida, O_CLOEXEC) != 0 || pipe2(iErrores, O_CLOEXEC) != 0) FallaDelSistema("pipe2");
  const pid_t iHijo = fork();
  if (iHijo < 0) FallaDelSistema("fork");
  if (iHijo == 0) {
    Hijo(sDirectorio.c_str(), e, sProcesos.empty() ? nullptr : sProcesos.c_str(), iSalida[1],
         iErrores[1], pArgumentos.data(), pEntorno.data());
  }
  // Here too, so that the group exists before any signal is sent to it.
  if (e.eBlanco == Blanco::kGrupo) setpgid(iHijo, iHijo);
  // While the parent held a writing end, the pipes would never report end of file and the reading
  // loop would not finish.
  close(iSalida[1]);
  close(iErrores[1]);

  Proceso r;
  const auto tInicio = std::chrono::steady_clock::now();
  const auto tLimite = tInicio + std::chrono::seconds(e.iPlazoSegundos);
  const auto tSenal = tInicio + std::chrono::milliseconds(e.iSenalTrasMs);
  bool bSenalPendiente = e.iSenal != 0;
  // Sends SIGKILL at most once, but records each reason: a run cut at its cap can also run out of
  // time.
  auto Matar = [&](bool& bPorQue) {
    if (!r.bVencido && !r.bCortado) kill(iHijo, SIGKILL);
    bPorQue = true;
  };
  // Descriptors still being read: [0] stdout, [1] stderr; -1 once closed.
  int iAbiertos[2] = {iSalida[0], iErrores[0]};
  std::string* pDestinos[2] = {&r.sSalida, &r.sErrores};
  std::vector<char> cBloque(std::size_t{1} << 16);
  while (iAbiertos[0] >= 0 || iAbiertos[1] >= 0) {
    // poll skips negative descriptors and leaves their revents at 0, so a closed pipe needs no
    // special case.
    pollfd oSondeo[2] = {{iAbiertos[0], POLLIN, 0}, {iAbiertos[1], POLLIN, 0}};
    const auto tAhora = std::chrono::steady_clock::now();
    if (bSenalPendiente && tAhora >= tSenal) bSenalPendiente = !Senalar(iHijo, e);
    // The cast truncates: with 0.4 ms left the count is 0 and the run is taken as out of time.
    auto iFalta = std::chrono::duration_cast<std::chrono::milliseconds>(tLimite - tAhora);
    if (iFalta.count() <= 0 && !r.bVencido) Matar(r.bVencido);
    if (bSenalPendiente) {
      // At least a millisecond: a signal waiting for the writers to start
      // is tried again, without spinning.
      iFalta =
          std::min(iFalta, std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::max(tSenal - tAhora, std::chrono::steady_clock::duration{}) +
                               std::chrono::milliseconds(1)));
    }
    // After the deadline iFalta is negative, which poll would take as an endless wait; hence the
    // fixed second.
    if (poll(oSondeo, 2, r.bVencido ? 1000 : static_cast<int>(iFalta.count())) < 0) {
      if (errno == EINTR) continue;
      FallaDelSistema("poll");
    }
    for (int k = 0; k < 2; ++k) {
      if (iAbiertos[k] < 0 || oSondeo[k].revents == 0) continue;
      std::size_t iCabe = cBloque.size();
      // Keeps sSalida from passing iTope. Once it is full, iCabe is 0, read returns 0 and the pipe
      // is closed below, which ends the reading of a killed run.
      if (k == 0) iCabe = std::min(iCabe, e.iTope - r.sSalida.size());
      const ssize_t n = read(iAbiertos[k], cBloque.data(), iCabe);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(iAbiertos[k]);
        iAbiertos[k] = -1;
        continue;
      }
      pDestinos[k]->append(cBloque.data(), static_cast<std::size_t>(n));
      if (k == 0 && r.sSalida.size() >= e.iTope) {
        if (e.eDestino == Destino::kTuboQueSeCierra) {
          close(iAbiertos[0]);
          iAbiertos[0] = -1;
        } else if (!r.bCortado) {
          Matar(r.bCortado);
        }
      }
    }
  }

  int iCrudo = 0;
  for (;;) {
    // The program may close both pipes and keep running, so it is polled every 5 ms until the
    // deadline; once killed for time, the wait blocks.
    const pid_t p = waitpid(iHijo, &iCrudo, r.bVencido ? 0 : WNOHANG);
    if (p == iHijo) break;
    if (p < 0 && errno != EINTR) FallaDelSistema("waitpid");
    if (std::chrono::steady_clock::now() >= tLimite) {
      Matar(r.bVencido);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (WIFEXITED(iCrudo)) {
    r.iEstado = WEXITSTATUS(iCrudo);
  } else if (WIFSIGNALED(iCrudo)) {
    r.iSenal = WTERMSIG(iCrudo);
  }
  return r;
}

// Exactly 8 line breaks and nothing more give an empty string, not nullopt.
std::optional<std::string> SinPresentacion(const std::string& sSalida) {
  std::size_t iPos = 0;
  for (int k = 0; k < 8; ++k) {
    iPos = sSalida.find('\n', iPos);
    if (iPos == std::string::npos) return std::nullopt;
    ++iPos;
  }
  return sSalida.substr(iPos);
}

std::string LeerArchivo(const fs::path& oRuta) {
  std::ifstream oArchivo(oRuta, std::ios::binary);
  if (!oArchivo) throw std::runtime_error("cannot read " + oRuta.string());
  return {std::istreambuf_iterator<char>(oArchivo), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Partir(const std::string& s, char c) {
  std::vector<std::string> o;
  std::string sCampo;
  std::istringstream oTexto(s);
  while (std::getline(oTexto, sCampo, c)) o.push_back(sCampo);
  // getline yields nothing after a final separator: "a,b," gives "a" and "b" there, and the third,
  // empty field here. An empty s has no fields.
  if (!s.empty() && s.back() == c) o.emplace_back();
  return o;
}

// A final line break adds no empty line: "a\nb\n" gives two lines, where Partir with '\n' gives
// three.
std::vector<std::string> Lineas(const std::string& s) {
  std::vector<std::string> o;
  std::istringstream oTexto(s);
  for (std::string l; std::getline(oTexto, l);) o.push_back(l);
  return o;
}

bool EsAviso(std::string_view sLinea) {
  return sLinea.starts_with("quimeral: warning: ") || sLinea.starts_with("quimeral: aviso: ");
}

// Empty text passes; a last line without its line break does not, even if it is a warning.
bool SoloAvisos(const std::string& sErrores) {
  // The reader shows 20 warnings and a line that counts the rest.
  constexpr std::size_t kPantalla = 21;
  std::size_t iLineas = 0;
  for (std::size_t i = 0; i < sErrores.size(); ++iLineas) {
    const std::size_t iFin = sErrores.find('\n', i);
    if (iFin == std::string::npos || !EsAviso(std::string_view(sErrores).substr(i, iFin - i))) {
      return false;
    }
    i = iFin + 1;
  }
  return iLineas <= kPantalla;
}

// A failed ASSERT leaves only this function, and the calling test goes on. A run cut at its cap
// was killed, so its status and signal are not checked.
void EsperarMarcha(const Proceso& r) {
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.sErrores, "");
  if (!r.bCortado) {
    EXPECT_EQ(r.iSenal, 0);
    EXPECT_EQ(r.iEstado, 0);
  }
  const std::optional<std::string> sResto = SinPresentacion(r.sSalida);
  ASSERT_TRUE(sResto);
  EXPECT_NE(sResto->find("\n\nSobreviven: "), std::string::npos) << *sResto;
}

}  // namespace quimeral::e2e
