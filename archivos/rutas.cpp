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

// Links followed at most, as the system follows them before ELOOP.
constexpr int kSaltosDeEnlace = 40;

// The folder of s ("." when none is written) and its last part.
std::pair<std::string, std::string> Partes(const std::string& s) {
  const std::string::size_type i = s.rfind('/');
  if (i == std::string::npos) return {".", s};
  return {i == 0 ? "/" : s.substr(0, i), s.substr(i + 1)};
}

// s with a link in its last part followed, as often as it leads to another;
// bSeguido tells whether there was one.
std::string SinEnlaceAlFinal(std::string s, bool& bSeguido) {
  bSeguido = false;
  for (int i = 0; i < kSaltosDeEnlace; ++i) {
    std::error_code e;
    if (!std::filesystem::is_symlink(s, e)) return s;
    const std::filesystem::path oDestino = std::filesystem::read_symlink(s, e);
    if (e) return s;
    s = oDestino.is_absolute() ? oDestino.string() : Partes(s).first + "/" + oDestino.string();
    bSeguido = true;
  }
  return s;
}

// What a file is, whatever its name: the device and inode of one that
// exists; else the device and inode of the folder it would be made in and
// its name there (bind mounts of one folder included), or, with no such
// folder, its absolute path.
struct Identidad {
  bool bExiste = false;
  dev_t iDispositivo = 0;
  ino_t iNodo = 0;
  std::string sNombre;  // in its folder, when it is not there
  mode_t iTipo = 0;
  nlink_t iNombres = 0;  // its hard links

  bool operator==(const Identidad& o) const {
    return bExiste == o.bExiste && iDispositivo == o.iDispositivo && iNodo == o.iNodo &&
           sNombre == o.sNombre;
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
    o.iNombres = oEstado.st_nlink;
    return o;
  }
  const std::string sReal = RutaReal(sRuta);
  const auto [sCarpeta, sNombre] = Partes(sReal);
  if (stat(sCarpeta.c_str(), &oEstado) == 0) {
    o.iDispositivo = oEstado.st_dev;
    o.iNodo = oEstado.st_ino;
    o.sNombre = sNombre;
    return o;
  }
  // A relative path is made absolute first: weakly_canonical leaves a
  // relative one whose first part does not exist as it is.
  std::error_code e;
  const std::filesystem::path oRuta =
      std::filesystem::weakly_canonical(std::filesystem::absolute(sReal, e), e);
  o.sNombre = e ? sReal : oRuta.string();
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

std::string RutaReal(const std::string& sRuta) {
  if (sRuta.empty() || sRuta == "-") return sRuta;
  bool bSeguido = false;
  std::string s = SinEnlaceAlFinal(sRuta, bSeguido);
  const auto [sCarpeta, sNombre] = Partes(s);
  std::error_code e;
  if (sNombre.empty() || sNombre == "." || sNombre == "..") {
    const std::filesystem::path o = std::filesystem::canonical(s, e);
    return e ? s : o.string();
  }
  const std::filesystem::path oCarpeta = std::filesystem::canonical(sCarpeta, e);
  if (e) return s;
  return (oCarpeta / sNombre).string();
}

std::string RutaAlLado(const std::string& sRuta, std::string_view sSufijo) {
  bool bSeguido = false;
  SinEnlaceAlFinal(sRuta, bSeguido);
  std::string s = bSeguido ? RutaReal(sRuta) : sRuta;
  s.append(sSufijo);
  return s;
}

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
    // What is written to a device is gone, or on a screen: no file to harm.
    if (oIdentidad.iTipo == S_IFCHR) continue;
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
    if (oIdentidad.iTipo == S_IFREG && oIdentidad.iNombres > 1) {
      return sCual + ": el archivo tiene " + std::to_string(oIdentidad.iNombres) +
             " nombres (enlaces duros), y otra corrida podria escribirlo por otro sin verse; " +
             "quite los otros nombres o elija otro archivo";
    }
    oVistos.emplace_back(sCual, oIdentidad);
  }
  return {};
}

std::string ArchivosQueNoSePuedenEscribir(const Pedidos& oSalidas) {
  for (const auto& [sCual, sRuta] : oSalidas) {
    if (sRuta == "-") continue;
    // Through a link, the file and the folder that matter are the real ones.
    const std::filesystem::path oRuta(RutaReal(sRuta));
    std::error_code e;
    const bool bExiste = std::filesystem::exists(oRuta, e);
    const std::filesystem::path oCarpeta =
        oRuta.has_parent_path() ? oRuta.parent_path() : std::filesystem::path(".");
    if (access(bExiste ? oRuta.c_str() : oCarpeta.c_str(), bExiste ? W_OK : W_OK | X_OK) != 0) {
      std::string s = "no se pudo escribir ";
      s.append(sRuta).append(" (").append(sCual).append("): ").append(std::strerror(errno));
      return s;
    }
  }
  return {};
}

}  // namespace quimeral
