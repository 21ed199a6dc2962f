#include "lab/experimentos/lineas.h"

#include <stdio.h>  // getc_unlocked

namespace quimeral::lab {

std::optional<std::string_view> LectorDeLineas::Siguiente() {
  if (bLarga_ || bError_) return std::nullopt;
  sLinea_.clear();
  for (int c; (c = getc_unlocked(p_)) != EOF;) {
    if (c == '\n') {
      ++iNumero_;
      iFin_ += sLinea_.size() + 1;
      std::string_view s = sLinea_;
      if (s.ends_with('\r')) {
        bRetorno_ = true;
        s.remove_suffix(1);
      }
      return s;
    }
    if (sLinea_.size() == kMaxLinea) {
      bLarga_ = true;
      return std::nullopt;
    }
    sLinea_ += static_cast<char>(c);
  }
  if (std::ferror(p_) != 0) {
    bError_ = true;
    return std::nullopt;
  }
  sCortada_ = sLinea_;
  return std::nullopt;
}

}  // namespace quimeral::lab
