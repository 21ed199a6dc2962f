// A file the lab writes: "-" is standard output. Text goes out in whole
// pieces (rows), so a run that is killed leaves complete rows behind; a
// failed open or write is remembered and reported by Bien().
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quimeral::lab {

class Archivo {
 public:
  Archivo() = default;
  ~Archivo();
  Archivo(const Archivo&) = delete;
  Archivo& operator=(const Archivo&) = delete;

  // False, with Motivo() set, when the file cannot be created. With
  // bAlFinal an existing file is kept and written on at its end.
  bool Abrir(const std::string& sRuta, bool bAlFinal = false);
  bool Abierto() const { return pArchivo_ != nullptr; }

  // Buffers one or more complete rows; sends them out once enough collect.
  void Escribir(std::string_view sFilas);
  // Sends out what is buffered.
  bool Vaciar();
  // Sends out, closes, and tells whether every write went well.
  bool Cerrar();

  bool Bien() const { return !bFallo_; }
  const std::string& Ruta() const { return sRuta_; }
  // The system's reason for the first failure.
  const std::string& Motivo() const { return sMotivo_; }
  // The system's error number of the first failure (EPIPE: the reader of
  // standard output went away).
  int Error() const { return iError_; }

 private:
  void Fallar();

  std::FILE* pArchivo_ = nullptr;
  bool bPropio_ = false;  // opened here, so closed here
  bool bFallo_ = false;
  int iError_ = 0;
  std::string sRuta_;
  std::string sMotivo_;
  std::string sBuffer_;
};

}  // namespace quimeral::lab
