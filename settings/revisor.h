// Revisor: watches the settings reader go through a file and puts into a
// Diagnostico the mistakes the reader silently forgives: lines that set
// nothing, unknown keys (with the known key they most likely meant),
// values that are not plain numbers, keys set on several lines, keys never
// set, lines cut into pieces, and text that is not plain ASCII lines (a
// byte-order mark, UTF-16, CR-only line ends). It only describes: nothing
// it does changes what is read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/configuracion.h"
#include "settings/diagnostico.h"

namespace quimeral {

// Insertions, deletions and replacements that turn a into b.
std::size_t Ediciones(std::string_view a, std::string_view b);

// The key that `sClave` most likely meant: equal but for case, or within two
// edits (the first such in kClaves when several are equally near); -1 when
// none is that near.
int ClaveParecida(std::string_view sClave);

// "; did you mean iTotalOrg" (in the reader's language) after the message
// that names an unknown key, or nothing when no key is that near.
std::string QuizaQuisoDecir(std::string_view sClave);

class Revisor {
 public:
  // Looks at the whole contents once for what concerns the file as a whole.
  Revisor(Diagnostico& oDiagnostico, std::string_view sContenido);

  // A piece the reader is about to handle, of line iLinea (from 1), as read
  // (up to 297 bytes, zero bytes included); `sResto` is what follows it in
  // the contents.
  void Pieza(std::int64_t iLinea, std::string_view sPieza, std::string_view sResto);
  // The piece held no ";" and was skipped.
  void SinPuntoYComa(std::string_view sLeida);
  // The piece, cleaned to `sLimpia`, gave key and value; k is the index of
  // the key in kClaves, or -1.
  void Asignacion(std::string_view sLimpia, bool bIgual, std::string_view sClave,
                  std::string_view sValor, int k);
  // After the last piece: keys set on several lines, keys never set.
  void Terminar();

 private:
  // The lines that set a key: the first few, how many, the last.
  static constexpr int kLineasMostradas = 4;
  struct Veces {
    std::array<std::int64_t, kLineasMostradas> iPrimeras{};
    std::int64_t iCuantas = 0;
    std::int64_t iUltima = 0;
  };

  void ClaveDesconocida(std::string_view sClave);
  void Valor(std::string_view sClave, std::string_view sValor);
  void Repetida(std::string_view sClave, const Veces& oVeces);

  Diagnostico& oDiagnostico_;
  bool bMarcaUtf8_ = false;
  // Text in UTF-16 makes every line garbage: only the file-wide warnings
  // are given then.
  bool bUtf16_ = false;
  std::int64_t iLinea_ = 1;
  std::int64_t iLineaLarga_ = 0;  // the last line reported as cut into pieces
  std::array<Veces, kNumClaves> oVeces_{};
};

}  // namespace quimeral
