// What a stopped experiment left, for --resume. The rows file is the
// record: its manifest must describe this very experiment, each complete
// row must be the next run of it (its point, its values, its seed, written
// as this program writes them), and a cut last line is dropped. The
// experiment then goes on after its last whole row; every other file is
// made again from these rows, never taken from what it held.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/resultados.h"
#include "lab/experimentos/filas.h"
#include "lab/experimentos/lineas.h"
#include "lab/experimentos/plan.h"

namespace quimeral::lab {

// The largest manifest: a few lines of settings and names.
inline constexpr std::size_t kMaxManifiesto = std::size_t{1} << 20;

// Reads a small text file whole (a manifest); false, with sMotivo, when
// it cannot be read, is not a regular file or is past iTope bytes.
bool LeerPequeno(const std::string& sRuta, std::size_t iTope, std::string& sTexto,
                 std::string& sMotivo);

// Fails (status 2) unless sManifiesto, beside the rows sSalida, is sEste,
// naming the first line that differs.
[[nodiscard]] Resultado MismoManifiesto(const std::string& sSalida, const std::string& sManifiesto,
                                        const std::string& sEste);

// What a resume keeps of a rows file: the rows its sums vouch for.
struct Registro {
  bool bCabecera = false;         // the header is kept: the file is written on at its end
  std::uint64_t iFilas = 0;       // the rows kept, each a run of this experiment
  std::uint64_t iFin = 0;         // the bytes up to the end of the last of them
  std::uint64_t iFinDeSumas = 0;  // the bytes of the sums that vouch for them
  std::uint64_t iSinSuma = 0;     // the whole rows after them, made again
};

// Reads the rows file sRuta through, checking every row against p and every
// write its sums sSumas record against its bytes; fails (status 2) naming
// the first line that is not the next of p's rows, or whose figures are not
// those that were written (its run is made again to find it). Rows past
// the last sum are not kept, and that is said with what it costs.
[[nodiscard]] Resultado LeerRegistro(const std::string& sRuta, const std::string& sSumas,
                                     const Plan& p, Registro& r);

// The rows of a checked record, read again one at a time in run order.
class Registradas {
 public:
  [[nodiscard]] Resultado Abrir(const std::string& sRuta);
  // The next row; none when the file no longer holds it.
  std::optional<FilaDeCorrida> Siguiente(std::size_t iClaves);

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> p_{nullptr, &std::fclose};
  std::optional<LectorDeLineas> oLineas_;
};

// Whether something is at oRuta; false too when that cannot be told.
bool Existe(const std::filesystem::path& oRuta);

// Cuts the file at iTamano bytes; false, with sMotivo, when it cannot.
bool Recortar(const std::filesystem::path& oRuta, std::uint64_t iTamano, std::string& sMotivo);

}  // namespace quimeral::lab
