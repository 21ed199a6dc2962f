// The sums a rows file's writer keeps beside it (FILE.sums), so that a
// resume can tell the rows it keeps are the rows that were written: a line
// per write of rows, "END HASH", END the file's size after that write and
// HASH the FNV-1a (64 bits, 16 hex digits) of its bytes since the write
// before. Rows past the last line are vouched for by nothing (a run killed
// between a write and its sum) and are made again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quimeral {

inline constexpr std::uint64_t kHuellaInicial = 0xCBF29CE484222325ULL;

// h carried on over the bytes of s.
constexpr std::uint64_t Huella(std::string_view s, std::uint64_t h = kHuellaInicial) {
  for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
  return h;
}

// A line's most bytes: 20 digits, a blank, 16 hex digits, the line end.
inline constexpr std::size_t kMaxLineaDeSuma = 38;

// The line of a write that ended at iFin with hash iHuella, into c (room
// for kMaxLineaDeSuma); gives its length. It takes no memory: the writer,
// forked from a process of many threads, calls it.
std::size_t LineaDeSuma(std::uint64_t iFin, std::uint64_t iHuella, char* c);

struct Suma {
  std::uint64_t iFin = 0, iHuella = 0;
};
// A line without its end; none when it is not one.
std::optional<Suma> LeerSuma(std::string_view s);

}  // namespace quimeral
