// A file the lab writes: "-" is standard output. Text goes out in whole
// pieces (rows): every write of the file ends at a row's end. A regular
// file is written by a process of its own (Escriba), so that even a run
// that is killed leaves complete rows behind, and a write that fails part
// way (a full disk, a file size limit) is cut back to the last whole row. A
// failed open or write is remembered and told by Fallo(). The buffering
// and the remembered error are Salida's; this adds the path and the opening.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "archivos/escriba.h"
#include "common/parada.h"
#include "common/resultados.h"
#include "salida/salida.h"

namespace quimeral {

class Archivo {
 public:
  Archivo() = default;
  ~Archivo();
  Archivo(const Archivo&) = delete;
  Archivo& operator=(const Archivo&) = delete;

  // A failure when the file cannot be created. A FIFO nobody reads is such
  // a file: the run does not wait for a reader. With bAlFinal an existing
  // file is kept and written on at its end. A regular file's writer keeps
  // iHeredado open while it runs (see Escriba::Empezar) and, with sSumas,
  // the sums of its writes there (made anew, or with bAlFinal written on).
  [[nodiscard]] Resultado Abrir(const std::string& sRuta, bool bAlFinal = false, int iHeredado = -1,
                                const std::string& sSumas = {});
  // Keeps what is written at the end of sDestino instead of in a file, for
  // a caller in this process that reads the rows itself; sNombre names it.
  void Guardar(std::string& sDestino, std::string sNombre);
  // The name a failure gives the file, when it is written under another
  // (a new file that takes the place of the one the user named); its path
  // otherwise. Kept by later Abrir calls.
  void Nombrar(std::string sNombre) { sNombre_ = std::move(sNombre); }
  bool Abierto() const { return pSalida_ != nullptr; }

  // Buffers one or more complete rows; sends them out once enough collect.
  // Once a stop is asked for (SIGTERM, SIGINT), rows are no longer taken.
  void Escribir(std::string_view sFilas) {
    if (pSalida_ && SenalDeParada() == 0) pSalida_->Pieza(sFilas);
  }
  // Sends out what is buffered. A regular file's writer tells of a failed
  // write at a later Vaciar, or at Cerrar, which waits for it.
  [[nodiscard]] Resultado Vaciar();
  // Sends out, closes, and tells whether every write went well.
  [[nodiscard]] Resultado Cerrar();

  bool Bien() const { return Error() == 0; }
  const std::string& Ruta() const { return sRuta_; }
  // The first failure, said plainly ("could not write NAME: why"), with
  // no line when the reader went away; Bien() while none has failed.
  Resultado Fallo() const;
  // The system's error number of the first failure (EPIPE: the reader of
  // standard output went away), 0 while none has failed.
  int Error() const;

 private:
  // The system's reason for the first failure.
  std::string Motivo() const;
  void Soltar();

  std::FILE* pArchivo_ = nullptr;
  bool bPropio_ = false;  // opened here, so closed here
  int iError_ = 0;        // of opening or closing; Salida keeps its writes'
  std::string sRuta_;
  std::string sNombre_;  // told in failures instead of sRuta_, when given
  Escriba oEscriba_;     // the writer of a regular file
  std::unique_ptr<Salida> pSalida_;
};

}  // namespace quimeral
