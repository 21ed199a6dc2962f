/*
 * Cuts text by 1-based positions, Medio being built from Derecha and Izquierda, and escapes text
 * for messages, which Citado wraps in quotes.
 */
#include "common/texto.h"

#include <algorithm>

namespace quimeral {

std::string_view Izquierda(std::string_view origen, long n) {
  // Cast to size_t, a negative n would turn huge and return the whole text.
  if (n <= 0) return origen.substr(0, 0);
  return origen.substr(0, std::min<std::size_t>(static_cast<std::size_t>(n), origen.size()));
}

std::string_view Derecha(std::string_view origen, long desde) {
  const long inicio = std::max(desde, 1L) - 1;
  // substr throws past the end; this empty view still points at the end of `origen`, where
  // AjustarSubExpr finds the terminator it copies.
  if (static_cast<std::size_t>(inicio) >= origen.size()) return origen.substr(origen.size());
  return origen.substr(static_cast<std::size_t>(inicio));
}

std::string_view Medio(std::string_view origen, long desde, long hasta) {
  if (desde > hasta) return origen.substr(0, 0);
  const std::string_view cola = Derecha(origen, desde);
  // Both ends count: 3 to 5 gives 5 - 3 + 1 = 3 characters.
  const long largo = hasta - std::max(desde, 1L) + 1;
  return Izquierda(cola, largo);
}

std::string Escapado(std::string_view s) {
  static constexpr char kCifras[] = "0123456789ABCDEF";
  std::string t;
  t.reserve(s.size());
  for (const char c : s) {
    // Where char is signed, byte 0xE9 would be negative and index kCifras below 0.
    const auto b = static_cast<unsigned char>(c);
    if (b == '\t') {
      t += "\\t";
    } else if (b == '\r') {
      t += "\\r";
    } else if (b < 32 || b >= 127 || b == '\\') {
      t += "\\x";
      t += kCifras[b >> 4];
      t += kCifras[b & 15];
    } else {
      t += c;
    }
  }
  return t;
}

std::string Citado(std::string_view s) {
  std::string t(1, '\'');
  t += Escapado(s);
  t += '\'';
  return t;
}

}  // namespace quimeral
