/*
 * Turns a fraction into a colour by blending the two neighbouring stops of a fixed table, and
 * formats colours as hex text.
 */
#include "viz/viridis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace quimeral::viz {

namespace {

// The scale at 0, 1/8, ..., 1.
constexpr std::array<Rgb, 9> kParadas = {{{0x44, 0x01, 0x54},
                                          {0x47, 0x2C, 0x7A},
                                          {0x3B, 0x51, 0x8B},
                                          {0x2C, 0x71, 0x8E},
                                          {0x21, 0x90, 0x8D},
                                          {0x27, 0xAD, 0x81},
                                          {0x5C, 0xC8, 0x63},
                                          {0xAA, 0xDC, 0x32},
                                          {0xFD, 0xE7, 0x25}}};

int Mezcla(int a, int b, double t) { return static_cast<int>(std::lround(a + (b - a) * t)); }

}  // namespace

Rgb Viridis(double f) {
  // NaN would pass through clamp and has no defined conversion to an integer, so it becomes 0
  // first.
  const double x = std::clamp(std::isnan(f) ? 0.0 : f, 0.0, 1.0) * (kParadas.size() - 1);
  // The cap keeps i + 1 inside the table: f = 1 gives x = 8, i = 7, t = 1, exactly the last stop.
  const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(x), kParadas.size() - 2);
  const double t = x - static_cast<double>(i);
  const Rgb a = kParadas[i];
  const Rgb b = kParadas[i + 1];
  return {Mezcla(a.r, b.r, t), Mezcla(a.g, b.g, t), Mezcla(a.b, b.b, t)};
}

std::string Hex(Rgb c) {
  // Seven characters plus the terminator; the masks below hold each channel to two digits, so 256
  // would print as 00.
  char s[8];
  std::snprintf(s, sizeof s, "#%02X%02X%02X", c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
  return s;
}

}  // namespace quimeral::viz
