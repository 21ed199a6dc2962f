/*
 * LineaDeSuma formats a sum into the caller's buffer and LeerSuma parses it back, less its line
 * end, neither taking memory.
 */
#include "archivos/sumas.h"

#include <charconv>

namespace quimeral {

std::size_t LineaDeSuma(std::uint64_t iFin, std::uint64_t iHuella, char* c) {
  // Twenty digits hold the largest 64-bit value, so this cannot fail.
  char* p = std::to_chars(c, c + 20, iFin).ptr;
  *p++ = ' ';
  for (int i = 15; i >= 0; --i) p[15 - i] = "0123456789abcdef"[(iHuella >> (4 * i)) & 0xF];
  p += 16;
  *p++ = '\n';
  return static_cast<std::size_t>(p - c);
}

std::optional<Suma> LeerSuma(std::string_view s) {
  const std::size_t b = s.find(' ');
  // Exactly 16 digits, leading zeros included, so the shifts below lose no bits.
  if (b == std::string_view::npos || b == 0 || s.size() - b - 1 != 16) return std::nullopt;
  Suma o;
  const char* pFin = s.data() + b;
  const auto [p, e] = std::from_chars(s.data(), pFin, o.iFin);
  // Refuses an END past 64 bits, or with a tail, as in 12x.
  if (e != std::errc() || p != pFin) return std::nullopt;
  for (const char c : s.substr(b + 1)) {
    const bool bDigito = c >= '0' && c <= '9';
    if (!bDigito && !(c >= 'a' && c <= 'f')) return std::nullopt;
    o.iHuella = o.iHuella << 4 | static_cast<std::uint64_t>(bDigito ? c - '0' : c - 'a' + 10);
  }
  return o;
}

}  // namespace quimeral
