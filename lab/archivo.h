// A file the lab writes: "-" is standard output. Text goes out in whole
// pieces (rows): every write of the file ends at a row's end, and a write
// that fails part way (a full disk, a file size limit) is cut back to the
// last row it completed. A regular file is written by a process of its own
// (Escriba), so that even a run that is killed leaves complete rows behind.
// A failed open or write is remembered and reported by Bien().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lab/escriba.h"

namespace quimeral::lab {

class Archivo {
 public:
  Archivo() = default;
  ~Archivo();
  Archivo(const Archivo&) = delete;
  Archivo& operator=(const Archivo&) = delete;

  // False, with Motivo() set, when the file cannot be created. A FIFO
  // nobody reads is such a file: the run does not wait for a reader.
  bool Abrir(const std::string& sRuta);
  bool Abierto() const { return iDescriptor_ >= 0 || oEscriba_.Empezado(); }

  // Buffers one or more complete rows; sends them out once enough collect.
  // Once a stop is asked for (SIGTERM, SIGINT), rows are no longer taken.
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
  void Fallar(int iError);
  // After a write that failed part way: the file back to the end of the
  // last row it completed, iEscritos bytes into the buffer.
  void CortarEnLaUltimaFila(std::size_t iEscritos);

  // The file, written here; -1 when it is closed or the writer has it.
  int iDescriptor_ = -1;
  Escriba oEscriba_;
  bool bPropio_ = false;   // opened here, so closed here
  bool bRegular_ = false;  // a regular file, which can be cut back
  bool bFallo_ = false;
  int iError_ = 0;
  std::uint64_t iTamano_ = 0;  // bytes written to the file so far
  std::string sRuta_;
  std::string sMotivo_;
  std::string sBuffer_;
};

}  // namespace quimeral::lab
