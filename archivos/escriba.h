// A process of its own that writes a file's rows for this one. The system
// may cut a write short at any page when the process that makes it is
// killed, which would leave half a row; the writer is not that process: it
// writes only whole blocks of rows, and when the run ends, however it ends
// (SIGKILL included), it writes the blocks it has whole and drops the one
// it was still being sent.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace quimeral {

class Escriba {
 public:
  // Blocks are sent in frames of at most this many bytes.
  static constexpr std::size_t kMaximo = std::size_t{1} << 20;

  Escriba() = default;
  ~Escriba();
  Escriba(const Escriba&) = delete;
  Escriba& operator=(const Escriba&) = delete;

  // Hands the regular file iArchivo (closed here) to a writer process,
  // which cuts the file back to its last whole row if a write fails. False
  // (iArchivo still open here) when the process cannot be started.
  bool Empezar(int iArchivo);
  bool Empezado() const { return iTubo_ >= 0; }
  // Sends sBloque, whole rows, in frames of at most kMaximo bytes, each
  // written when this returns: 0, or the error number of the write that
  // failed (the writer has then ended).
  int Enviar(std::string_view sBloque);
  // No more blocks: ends the writer and waits for it (every block's failure
  // was told when it was sent).
  void Terminar();

 private:
  int EnviarMarco(std::string_view sMarco) const;

  int iTubo_ = -1;       // frames to the writer
  int iRespuesta_ = -1;  // its answer to each
  pid_t iProceso_ = -1;
};

}  // namespace quimeral
