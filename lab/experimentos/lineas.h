// The complete lines of a text file or stream, one at a time, as every
// reader of the lab's CSV files takes them: a line may end in "\n" or
// "\r\n" (a file passed through Windows), a line longer than kMaxLinea
// stops the reading (no row is that long: it is not a rows file, or it is
// /dev/zero), and a last line with no line end is a row cut short by a
// kill, which is not given but noted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace quimeral::lab {

// Longest line read: a row of every setting, each at its widest, is under
// 1 KiB.
inline constexpr std::size_t kMaxLinea = std::size_t{64} << 10;

class LectorDeLineas {
 public:
  // Reads p, which stays the caller's.
  explicit LectorDeLineas(std::FILE* p) : p_(p) {}

  // The next complete line without its end; none at the end, on a line too
  // long or on a failed read (see Larga, Error).
  std::optional<std::string_view> Siguiente();

  std::uint64_t Numero() const { return iNumero_; }  // of the last line given, from 1
  std::uint64_t Fin() const { return iFin_; }        // bytes up to the end of that line
  bool Larga() const { return bLarga_; }
  bool Error() const { return bError_; }
  bool ConRetorno() const { return bRetorno_; }  // some line ended in "\r\n"
  // The cut last line dropped at the end (empty when none was).
  const std::string& Cortada() const { return sCortada_; }

 private:
  std::FILE* p_;
  std::string sLinea_;
  std::uint64_t iNumero_ = 0, iFin_ = 0;
  bool bLarga_ = false, bError_ = false, bRetorno_ = false;
  std::string sCortada_;
};

// Why sRuta is no file to read lines from (it is a folder, it is not
// there); empty when it is one.
std::string NoSeLee(const std::string& sRuta);

// Says on standard error, for sQue ("--resume FILE"), that l dropped a cut
// last line, when it did.
void AvisarCortada(const std::string& sQue, const LectorDeLineas& l);

}  // namespace quimeral::lab
