// Text copy operations shared by the settings reader and the expression
// engine. Positions count from 1; every result is a view into `origen`, so
// nothing is allocated and nothing can be read past its end. And the one
// way a message shows text that it read.
#pragma once

#include <string>
#include <string_view>

namespace quimeral {

// The first n characters of `origen`, or all of it when it is shorter.
std::string_view Izquierda(std::string_view origen, long n);

// `origen` from position `desde` to its end; empty past its last character.
std::string_view Derecha(std::string_view origen, long desde);

// Positions `desde` to `hasta` inclusive, stopping early at the end of
// `origen`; empty when `desde` is greater than `hasta`.
std::string_view Medio(std::string_view origen, long desde, long hasta);

// s as a message shows it: a tab and a carriage return as \t and \r, any
// other control byte, a byte past ASCII and the backslash itself as \xHH.
// What a person wrote can then neither cut the message short (a NUL byte),
// nor move the cursor back over it (\r, \v, \f), nor pass for other text.
std::string Escapado(std::string_view s);
// Escapado(s) between single quotes.
std::string Citado(std::string_view s);

}  // namespace quimeral
