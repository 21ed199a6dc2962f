#include "archivos/reemplazo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archivos/rutas.h"
#include "common/traduccion.h"

namespace quimeral {

Reemplazo::~Reemplazo() {
  if (!sNuevo_.empty()) unlink(sNuevo_.c_str());
}

const std::string& Reemplazo::Preparar(const std::string& sRuta) {
  sDestino_ = sRuta;
  sNuevo_.clear();
  if (sRuta.empty() || sRuta == "-") return sDestino_;
  // Through a link the real file is replaced, and the link still leads to
  // it: the new file is made beside the real one.
  const std::string sReal = RutaReal(sRuta);
  struct stat o {};
  const bool bHay = lstat(sReal.c_str(), &o) == 0;
  if (bHay && !S_ISREG(o.st_mode)) return sDestino_;
  // A file that may be written in a folder that takes no new file.
  const std::string::size_type i = sReal.rfind('/');
  const std::string sCarpeta = i == std::string::npos ? "." : i == 0 ? "/" : sReal.substr(0, i);
  if (access(sCarpeta.c_str(), W_OK | X_OK) != 0) return sDestino_;
  oModo_ = bHay ? std::optional<mode_t>(o.st_mode & 07777) : std::nullopt;
  sDestino_ = sReal;
  // This process's own name: no other run writes it, and one left by a
  // killed run of the same number is no one's.
  sNuevo_ = sReal + ".tmp-" + std::to_string(getpid());
  return sNuevo_;
}

Resultado Reemplazo::Colocar() {
  if (sNuevo_.empty()) return {};
  // The old file's permissions are the new one's.
  if (oModo_) static_cast<void>(chmod(sNuevo_.c_str(), *oModo_));
  if (std::rename(sNuevo_.c_str(), sDestino_.c_str()) != 0) {
    return Resultado::Fallo(Estado::kSalidaFallida, Tr("could not replace {0} with {1}: {2}",
                                                       sDestino_, sNuevo_, std::strerror(errno)));
  }
  sNuevo_.clear();
  return {};
}

}  // namespace quimeral
