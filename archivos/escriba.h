// A process of its own that writes a file's rows for this one. The system
// may cut a write short at any page when the process that makes it is
// killed, which would leave half a row; the writer is not that process: it
// writes only whole blocks of rows, and when the run ends, however it ends
// (SIGKILL included), it writes the blocks it was sent whole and drops the
// one it was still being sent. It leads a process group of its own, so that
// a signal to the run's whole group (a shell's Ctrl-\, `timeout -s KILL`)
// spares it too; only a kill of every process at once (a cgroup's) can still
// cut its last write.
//
// Blocks go down a pipe and are not answered one by one: the run goes on
// while the writer writes, and a failure is told at the next block sent
// after it, or at the end. A writer that is killed is told too, and the run
// cuts the file back to the end of the writer's last whole write.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quimeral {

class Escriba {
 public:
  // Blocks are sent in frames of at most this many bytes.
  static constexpr std::size_t kMaximo = std::size_t{1} << 20;
  // The most bytes the writer writes at once: a whole frame after part of
  // the next.
  static constexpr std::size_t kMayorEscritura = 2 * (kMaximo + sizeof(std::uint64_t));
  // The error number told when the writer ended with no error of its own:
  // killed, most likely (Motivo() says how it ended).
  static constexpr int kPerdido = -1;

  Escriba() = default;
  ~Escriba();
  Escriba(const Escriba&) = delete;
  Escriba& operator=(const Escriba&) = delete;

  // Hands the regular file iArchivo (closed here once the writer ends) to
  // a writer process, which cuts the file back to its last whole row if a
  // write fails; this process does the same if the writer is killed. False
  // (iArchivo left open to the caller) when the process cannot be started.
  // The writer keeps iHeredado (when not -1) open until it ends: a lock on
  // the file then lasts while the writer writes, even past this process.
  // With iSumas (a file open for appending; closed here once the writer has
  // started) it writes there the sum of each write (archivos/sumas.h), after
  // the write itself.
  bool Empezar(int iArchivo, int iHeredado = -1, int iSumas = -1);
  bool Empezado() const { return iTubo_ >= 0; }
  // The writer's process id while it runs, else -1.
  pid_t Proceso() const { return iProceso_; }
  // Sends sBloque, whole rows, in frames of at most kMaximo bytes: 0, or
  // the error number of the writer's first failure (it has then ended).
  // Once it has failed nothing more is sent. The caller ignores SIGPIPE, as
  // the program does, so that a writer that is gone shows as a failure.
  int Enviar(std::string_view sBloque);
  // No more blocks: waits for the writer to write them and end. 0 when
  // every block was written, else the error number of the first failure.
  int Terminar();
  // How a writer that failed with kPerdido ended ("killed by signal 9
  // (Killed)").
  std::string Motivo() const;

 private:
  int EnviarMarco(std::string_view sMarco) const;

  int iTubo_ = -1;  // frames to the writer
  int iArchivo_ = -1;
  std::atomic<std::uint64_t>* pEntero_ = nullptr;  // the file's size after the writer's last write
  pid_t iProceso_ = -1;
  int iError_ = 0;
  int iFinal_ = 0;  // the writer's status, as waitpid gives it
};

}  // namespace quimeral
