// Diagnostico: what a person should be told about a settings file besides
// the settings themselves. The reader forgives everything, so a mistake in
// the file changes nothing it does; it is only described here, as warnings
// in the style of compilers: "FILE:LINE: text" or, for the whole file,
// "FILE: text". Also the system's reason when the file could not be read.
//
// Only the warnings a person can read on one screen are kept (the first
// kTopeAvisos in the order they are shown) and the rest are counted, so a
// file of any size costs a few lines of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quimeral {

inline constexpr std::size_t kTopeAvisos = 20;

class Diagnostico {
 public:
  // `sArchivo` is the file's name as it is to be shown.
  explicit Diagnostico(std::string sArchivo);

  const std::string& Archivo() const { return sArchivo_; }

  // A warning about line iLinea (counted from 1).
  void EnLinea(std::int64_t iLinea, std::string_view sTexto);
  // A warning about the file as a whole, shown before the lines' ones
  // (bAlFinal false) or after them (true).
  void EnArchivo(std::string_view sTexto, bool bAlFinal = false);

  // The warnings to show, one a line, without line ends: the file's first,
  // then by line (in the order given within a line), then the file's last;
  // at most kTopeAvisos and then "... y N avisos mas" when there were more.
  std::vector<std::string> Lineas() const;

  // The system's reason (as strerror tells it) when the file could not be
  // opened or read; empty otherwise.
  std::string sCausa;

 private:
  struct Aviso {
    std::int64_t iOrden;  // where it is shown
    std::size_t iNumero;  // the order given, for equal places
    std::string sTexto;   // with its prefix
  };
  void Agregar(std::int64_t iOrden, std::string sTexto);

  std::string sArchivo_;
  std::vector<Aviso> oAvisos_;  // the first kTopeAvisos by (iOrden, iNumero)
  std::size_t iTotal_ = 0;
};

// `sTexto` quoted for a message: bytes that are not printable ASCII written
// as \t, \r or \xNN, and cut after kLargoMostrado bytes with "...".
inline constexpr std::size_t kLargoMostrado = 40;
std::string Citar(std::string_view sTexto);

}  // namespace quimeral
