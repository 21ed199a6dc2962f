// Helpers every kind of test shares: a copy of the generator's rule to
// replay draws with, a temporary folder and whole-file reads.
#pragma once

#include <stdio.h>   // open_memstream
#include <stdlib.h>  // mkdtemp

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "salida/salida.h"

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

// A Salida whose text is kept in memory, in a stream of open_memstream, so
// a test can read back what was printed. It stands wherever a Salida& does.
// The stream keeps its own buffering: a memory stream cannot be unbuffered.
class SalidaEnMemoria {
 public:
  SalidaEnMemoria() : pFlujo_(Abrir(pTexto_, iLargo_)), oSalida_(pFlujo_, Salida::TalCual{}) {}
  ~SalidaEnMemoria() {
    std::fclose(pFlujo_);
    std::free(pTexto_);
  }
  SalidaEnMemoria(const SalidaEnMemoria&) = delete;
  SalidaEnMemoria& operator=(const SalidaEnMemoria&) = delete;

  operator Salida&() { return oSalida_; }  // NOLINT(google-explicit-constructor)
  Salida* operator->() { return &oSalida_; }

  // Everything written so far, flushed or not.
  std::string Capturado() {
    // A stream in memory takes every write.
    static_cast<void>(oSalida_.Vaciar());
    return {pTexto_, iLargo_};
  }

 private:
  static std::FILE* Abrir(char*& pTexto, std::size_t& iLargo) {
    std::FILE* p = ::open_memstream(&pTexto, &iLargo);
    if (p == nullptr) throw std::system_error(errno, std::generic_category(), "open_memstream");
    return p;
  }
  char* pTexto_ = nullptr;
  std::size_t iLargo_ = 0;
  std::FILE* pFlujo_;
  Salida oSalida_;
};

}  // namespace quimeral::prueba
