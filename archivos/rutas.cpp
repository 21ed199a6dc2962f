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

#include "common/traduccion.h"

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
// /dev/null); anything else is refused by name, the option's sCual.
std::string TipoQueNoSirve(mode_t iTipo, const std::string& sCual) {
  switch (iTipo) {
    case S_IFDIR: return Tr("{0}: is a folder, not a file to write to", sCual);
    case S_IFSOCK: return Tr("{0}: is a socket, not a file to write to", sCual);
    case S_IFBLK: return Tr("{0}: is a block device, not a file to write to", sCual);
    default: return {};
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
    if (std::string s = TipoQueNoSirve(oIdentidad.iTipo, sCual); !s.empty()) return s;
    // What is written to a device is gone, or on a screen: no file to harm.
    if (oIdentidad.iTipo == S_IFCHR) continue;
    if (oIdentidad == oAjustes) {
      return Tr("{0}: is the settings file, {1}, which is never overwritten; choose another name",
                sCual, a.sAjustes);
    }
    const auto pLeido = std::find_if(oLeidos.begin(), oLeidos.end(), [&](const auto& oLeido) {
      return oLeido.second == oIdentidad;
    });
    if (pLeido != oLeidos.end()) {
      return Tr("{0}: is the file that {1} reads; choose another name", sCual, pLeido->first);
    }
    if (oSalidaEstandar && oIdentidad == *oSalidaEstandar) {
      return Tr("{0}: is the file standard output goes to; choose another name", sCual);
    }
    const auto pAntes = std::find_if(oVistos.begin(), oVistos.end(), [&](const auto& oVisto) {
      return oVisto.second == oIdentidad;
    });
    if (pAntes != oVistos.end()) return Tr("{0}: is the same file as {1}", sCual, pAntes->first);
    if (oIdentidad.iTipo == S_IFREG && oIdentidad.iNombres > 1) {
      return TrPlural(
          "{0}: the file has {1} name (hard link), and another run could write it by another "
          "unseen; remove the other names or choose another file",
          "{0}: the file has {1} names (hard links), and another run could write it by another "
          "unseen; remove the other names or choose another file",
          oIdentidad.iNombres, sCual, oIdentidad.iNombres);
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
      return Tr("could not write {0} ({1}): {2}", sRuta, sCual, std::strerror(errno));
    }
  }
  return {};
}

}  // namespace quimeral
