// Helpers every kind of test shares: a copy of the generator's rule to
// replay draws with, a temporary folder and whole-file reads.
#pragma once

#include <stdlib.h>  // mkdtemp

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace quimeral::prueba {

// The generator's rule, written out apart from the one under test: state *
// 214013 + 2531011 modulo 2^32, and a draw is bits 16 to 30 of the new state.
struct Secuencia {
  std::uint32_t iEstado;

  static std::uint32_t Avanzar(std::uint32_t s) { return s * 214013U + 2531011U; }
  static std::uint32_t Sorteo(std::uint32_t s) { return (s >> 16) & 0x7FFFU; }

  std::uint32_t Siguiente() {
    iEstado = Avanzar(iEstado);
    return Sorteo(iEstado);
  }
};

// A fresh folder under the system's temporary one, removed with everything
// in it when the object goes.
class DirectorioTemporal {
 public:
  DirectorioTemporal() {
    std::string sPlantilla = (std::filesystem::temp_directory_path() / "quimeral.XXXXXX").string();
    if (::mkdtemp(sPlantilla.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    oRuta_ = sPlantilla;
  }
  ~DirectorioTemporal() {
    std::error_code oError;
    std::filesystem::remove_all(oRuta_, oError);
  }
  DirectorioTemporal(const DirectorioTemporal&) = delete;
  DirectorioTemporal& operator=(const DirectorioTemporal&) = delete;

  const std::filesystem::path& Ruta() const { return oRuta_; }

  // Writes `sBytes` as they are into the file `sNombre` of the folder, and
  // returns the file's path.
  std::string Escribir(const std::string& sNombre, std::string_view sBytes) const {
    const std::filesystem::path oArchivo = oRuta_ / sNombre;
    std::ofstream oFlujo(oArchivo, std::ios::binary | std::ios::trunc);
    oFlujo.write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
    if (!oFlujo.flush()) throw std::runtime_error("cannot write " + oArchivo.string());
    return oArchivo.string();
  }

 private:
  std::filesystem::path oRuta_;
};

// A whole file's bytes; empty when it cannot be read.
inline std::string LeerArchivo(const std::filesystem::path& oRuta) {
  std::ifstream oArchivo(oRuta, std::ios::binary);
  std::ostringstream oTexto;
  oTexto << oArchivo.rdbuf();
  return oTexto.str();
}

}  // namespace quimeral::prueba
