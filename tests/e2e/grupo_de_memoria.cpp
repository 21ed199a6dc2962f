/*
 * Finds a cgroup folder that can hold a memory-limited child, makes that child with the process id
 * in its name and writes the limit into it. A failed step leaves a reason in sMotivo_ and an empty
 * oCarpeta_, which is also how the destructor knows that there is nothing to remove.
 */
#include "e2e/grupo_de_memoria.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim/memoria.h"

namespace quimeral::e2e {

namespace fs = std::filesystem;

namespace {

std::string Leer(const fs::path& oRuta) {
  std::ifstream oArchivo(oRuta);
  std::ostringstream oTexto;
  oTexto << oArchivo.rdbuf();
  return oTexto.str();
}

// Where a group of ours may be made, and the name of its limit's file.
struct Lugar {
  fs::path oPadre;
  const char* sLimite;
};

bool Buscar(Lugar& oLugar) {
  for (const std::string& s : CarpetasDeLosGrupos(Leer("/proc/self/cgroup"))) {
    if (s.starts_with("/sys/fs/cgroup/memory") &&
        fs::exists(fs::path(s) / "memory.limit_in_bytes")) {
      oLugar = {s, "memory.limit_in_bytes"};
      return true;
    }
  }
  const std::string sControles = Leer("/sys/fs/cgroup/cgroup.subtree_control");
  if (sControles.find("memory") == std::string::npos) return false;
  oLugar = {"/sys/fs/cgroup", "memory.max"};
  return true;
}

}  // namespace

GrupoDeMemoria::GrupoDeMemoria(std::uint64_t iBytes) {
  Lugar oLugar;
  if (!Buscar(oLugar)) {
    sMotivo_ = "no memory controller to make a group under";
    return;
  }
  const fs::path oCarpeta = oLugar.oPadre / ("quimeral-prueba-" + std::to_string(getpid()));
  if (mkdir(oCarpeta.c_str(), 0755) != 0) {
    sMotivo_ = "cannot make " + oCarpeta.string() + ": " + std::strerror(errno);
    return;
  }
  oCarpeta_ = oCarpeta;
  std::ofstream oLimite(oCarpeta / oLugar.sLimite);
  oLimite << iBytes << '\n';
  // Flushing sends the buffered number now, so that a refused write, or a file that did not open,
  // is seen here; a folder without cgroup.procs is not a working group.
  if (!oLimite.flush() || !fs::exists(oCarpeta / "cgroup.procs")) {
    sMotivo_ = "cannot limit " + oCarpeta.string();
    rmdir(oCarpeta.c_str());
    oCarpeta_.clear();
  }
}

GrupoDeMemoria::~GrupoDeMemoria() {
  if (oCarpeta_.empty()) return;
  // A process that has just been reaped may still be leaving the group.
  for (int i = 0; i < 100 && rmdir(oCarpeta_.c_str()) != 0 && errno == EBUSY; ++i) {
    // At most 100 waits of 10 ms, about one second; an rmdir error other than EBUSY ends the loop
    // without a wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace quimeral::e2e
