#include "archivos/rutas.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace quimeral {

namespace {

// What a file is, whatever its name: the device and inode of one that
// exists, else the absolute path it would be created at.
struct Identidad {
  bool bExiste = false;
  dev_t iDispositivo = 0;
  ino_t iNodo = 0;
  std::string sRuta;
  mode_t iTipo = 0;

  bool operator==(const Identidad& o) const {
    if (bExiste != o.bExiste) return false;
    return bExiste ? iDispositivo == o.iDispositivo && iNodo == o.iNodo : sRuta == o.sRuta;
  }
};

Identidad De(const std::string& sRuta) {
  Identidad o;
  struct stat oEstado {};
  if (stat(sRuta.c_str(), &oEstado) == 0) {
    o.bExiste = true;
    o.iDispositivo = oEstado.st_dev;
    o.iNodo = oEstado.st_ino;
    o.iTipo = oEstado.st_mode & S_IFMT;
    return o;
  }
  // A relative path is made absolute first: weakly_canonical leaves a
  // relative one whose first part does not exist as it is.
  std::error_code e;
  const std::filesystem::path oRuta =
      std::filesystem::weakly_canonical(std::filesystem::absolute(sRuta, e), e);
  o.sRuta = e ? sRuta : oRuta.string();
  return o;
}

std::optional<Identidad> DeLaSalidaEstandar() {
  struct stat oEstado {};
  if (fstat(STDOUT_FILENO, &oEstado) != 0 || !S_ISREG(oEstado.st_mode)) return std::nullopt;
  Identidad o;
  o.bExiste = true;
  o.iDispositivo = oEstado.st_dev;
  o.iNodo = oEstado.st_ino;
  return o;
}

// Rows go to regular files, FIFOs and character devices (a terminal,
// /dev/null); anything else is refused by name.
const char* TipoQueNoSirve(mode_t iTipo) {
  switch (iTipo) {
    case S_IFDIR: return "es una carpeta";
    case S_IFSOCK: return "es un socket";
    case S_IFBLK: return "es un dispositivo de bloques";
    default: return nullptr;
  }
}

}  // namespace

std::string RevisarArchivos(const ArchivosDeLaCorrida& a) {
  const Identidad oAjustes = De(a.sAjustes);
  const std::optional<Identidad> oSalidaEstandar = DeLaSalidaEstandar();
  std::vector<std::pair<std::string, Identidad>> oLeidos;
  for (const auto& [sCual, sRuta] : a.oEntradas) oLeidos.emplace_back(sCual, De(sRuta));
  std::vector<std::pair<std::string, Identidad>> oVistos;
  for (const auto& [sCual, sRuta] : a.oSalidas) {
    if (sRuta == "-") continue;  // standard output: one at most, checked with the options
    const Identidad oIdentidad = De(sRuta);
    if (const char* s = TipoQueNoSirve(oIdentidad.iTipo)) {
      return sCual + ": " + s + ", no un archivo donde escribir";
    }
    if (oIdentidad == oAjustes) {
      return sCual + ": es el archivo de ajustes, " + a.sAjustes +
             ", que no se sobrescribe; elija otro nombre";
    }
    const auto pLeido = std::find_if(oLeidos.begin(), oLeidos.end(), [&](const auto& oLeido) {
      return oLeido.second == oIdentidad;
    });
    if (pLeido != oLeidos.end()) {
      return sCual + ": es el archivo que lee " + pLeido->first + "; elija otro nombre";
    }
    if (oSalidaEstandar && oIdentidad == *oSalidaEstandar) {
      return sCual + ": es el archivo de la salida estandar; elija otro nombre";
    }
    const auto pAntes = std::find_if(oVistos.begin(), oVistos.end(), [&](const auto& oVisto) {
      return oVisto.second == oIdentidad;
    });
    if (pAntes != oVistos.end()) return sCual + ": es el mismo archivo que " + pAntes->first;
    oVistos.emplace_back(sCual, oIdentidad);
  }
  return {};
}

std::string ArchivosQueNoSePuedenEscribir(const Pedidos& oSalidas) {
  for (const auto& [sCual, sRuta] : oSalidas) {
    if (sRuta == "-") continue;
    const std::filesystem::path oRuta(sRuta);
    std::error_code e;
    const bool bExiste = std::filesystem::exists(oRuta, e);
    const std::filesystem::path oCarpeta =
        oRuta.has_parent_path() ? oRuta.parent_path() : std::filesystem::path(".");
    if (access(bExiste ? oRuta.c_str() : oCarpeta.c_str(), bExiste ? W_OK : W_OK | X_OK) != 0) {
      return "no se pudo escribir " + sRuta + " (" + sCual + "): " + std::strerror(errno);
    }
  }
  return {};
}

}  // namespace quimeral
