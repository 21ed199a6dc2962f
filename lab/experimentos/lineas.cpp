/*
 * Gathers a stream byte by byte into one buffer that Siguiente clears and refills, so the view it
 * returns holds only until the next call. A line too long or a failed read sets a flag that makes
 * later calls give nothing, and only those flags tell such a stop from a plain end.
 */
#include "lab/experimentos/lineas.h"
#include "common/traduccion.h"

#include <stdio.h>  // getc_unlocked
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace quimeral::lab {

std::optional<std::string_view> LectorDeLineas::Siguiente() {
  if (bLarga_ || bError_) return std::nullopt;
  sLinea_.clear();
  for (int c; (c = getc_unlocked(p_)) != EOF;) {
    if (c == '\n') {
      ++iNumero_;
      // Counted before any '\r' is removed, so the offset stays true to the file: "ab\r\n" adds 3
      // + 1 = 4 bytes.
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

std::string NoSeLee(const std::string& sRuta) {
  struct stat oEstado {};
  if (stat(sRuta.c_str(), &oEstado) != 0) return std::strerror(errno);
  if (S_ISDIR(oEstado.st_mode)) return Tr("is a folder");
  return {};
}

void AvisarCortada(const std::string& sQue, const LectorDeLineas& l) {
  if (l.Cortada().empty()) return;
  std::fprintf(stderr, "quimeral: %s\n",
               Tr("{0}: its last line, cut short (no line end), is dropped: {1}", sQue,
                  l.Cortada().substr(0, 200))
                   .c_str());
}

}  // namespace quimeral::lab
