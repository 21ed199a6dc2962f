// Settings reader on arbitrary bytes as the contents of the settings file.
//
// Besides surviving every input under the sanitizers, the reader must:
// - give the same settings from memory as from the file-reading path, which
//   reads the same bytes through the C library (memfd: no file on disk);
// - read the same settings when it also describes the file's mistakes, in
//   at most a screenful of printable ASCII lines;
// - read back, unchanged, the settings it wrote out as "key=value;" lines;
// - then validate them without crashing.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "settings/configuracion.h"
#include "settings/validacion.h"

namespace {

using quimeral::Configuracion;

bool Iguales(const Configuracion& a, const Configuracion& b) {
  for (const quimeral::Clave& oClave : quimeral::kClaves) {
    if (a.*oClave.pCampo != b.*oClave.pCampo) return false;
  }
  return a.iFueraDeRango == b.iFueraDeRango;
}

// The same bytes through LeerArchivoConfiguracion; false when the system
// offers no memory file (then nothing is compared).
bool LeerComoArchivo(std::string_view sContenido, Configuracion& oConfig) {
  static const int iDescriptor = memfd_create("quimeral-fuzz", 0);
  if (iDescriptor < 0) return false;
  if (ftruncate(iDescriptor, 0) != 0 || lseek(iDescriptor, 0, SEEK_SET) != 0) return false;
  std::size_t iEscrito = 0;
  while (iEscrito < sContenido.size()) {
    const ssize_t n =
        write(iDescriptor, sContenido.data() + iEscrito, sContenido.size() - iEscrito);
    if (n <= 0) return false;
    iEscrito += static_cast<std::size_t>(n);
  }
  static const std::string sRuta = "/proc/self/fd/" + std::to_string(iDescriptor);
  return quimeral::LeerArchivoConfiguracion(sRuta.c_str(), oConfig) == quimeral::Lectura::kLeido;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pDatos, std::size_t iTamano) {
  const std::string_view sContenido(reinterpret_cast<const char*>(pDatos), iTamano);

  Configuracion oConfig;
  quimeral::LeerConfiguracionDeTexto(sContenido, oConfig);

  Configuracion oConAvisos;
  quimeral::Diagnostico oDiagnostico("Q.ini");
  quimeral::LeerConfiguracionDeTexto(sContenido, oConAvisos, &oDiagnostico);
  const std::vector<std::string> sAvisos = oDiagnostico.Lineas();
  if (!Iguales(oConfig, oConAvisos) || sAvisos.size() > quimeral::kTopeAvisos + 1) {
    std::fprintf(stderr, "the warnings changed the settings, or fill more than a screen\n");
    std::abort();
  }
  for (const std::string& sAviso : sAvisos) {
    for (const char c : sAviso) {
      if (c < 32 || c > 126) {
        std::fprintf(stderr, "a warning holds a byte that is not printable ASCII\n");
        std::abort();
      }
    }
  }

  Configuracion oDelArchivo;
  if (LeerComoArchivo(sContenido, oDelArchivo) && !Iguales(oConfig, oDelArchivo)) {
    std::fprintf(stderr, "reading from memory and from a file disagree\n");
    std::abort();
  }

  // Every setting that was in range must survive being written out and read
  // again; a saturated one reads back as the in-range value it holds.
  std::string sEscrito;
  for (const quimeral::Clave& oClave : quimeral::kClaves) {
    sEscrito += oClave.sNombre;
    sEscrito += " = " + std::to_string(oConfig.*oClave.pCampo) + ";\n";
  }
  Configuracion oRelectura;
  quimeral::LeerConfiguracionDeTexto(sEscrito, oRelectura);
  Configuracion oEsperada = oConfig;
  oEsperada.iFueraDeRango = 0;
  if (!Iguales(oRelectura, oEsperada)) {
    std::fprintf(stderr, "settings written out do not read back the same\n");
    std::abort();
  }

  const std::vector<std::string> sMotivos = quimeral::ValidarConfiguracion(oConfig);
  if (oConfig.iFueraDeRango != 0 && sMotivos.empty()) {
    std::fprintf(stderr, "an out-of-range value was accepted\n");
    std::abort();
  }
  return 0;
}
