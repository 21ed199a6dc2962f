// Colours that stay apart for readers with any common colour blindness
// (the Okabe-Ito set), and the roles they play in every picture.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

namespace quimeral::viz {

inline constexpr const char* kNegro = "#000000";
inline constexpr const char* kNaranja = "#E69F00";
inline constexpr const char* kCeleste = "#56B4E9";
inline constexpr const char* kVerdeAzulado = "#009E73";
inline constexpr const char* kAmarillo = "#F0E442";
inline constexpr const char* kAzul = "#0072B2";
inline constexpr const char* kBermellon = "#D55E00";
inline constexpr const char* kPurpura = "#CC79A7";
inline constexpr const char* kGris = "#999999";

// The seven colours that show on white, for series told apart by colour
// (material types, species); the eighth series and later repeat them.
inline constexpr std::array<const char*, 7> kSerie = {kNaranja,   kCeleste, kVerdeAzulado, kAzul,
                                                      kBermellon, kPurpura, kAmarillo};
inline const char* ColorDeSerie(std::size_t i) {
  const char* s = kSerie[i % kSerie.size()];
  return s;
}

// A colour for a share of 0 to 1 on the viridis scale: from dark purple to
// yellow, lighter all the way, so its order reads in grey and with any
// common colour blindness. Linear between nine evenly spaced stops.
struct Rgb {
  int r, g, b;
};
inline constexpr std::array<Rgb, 9> kViridis = {{{0x44, 0x01, 0x54},
                                                 {0x47, 0x2D, 0x7B},
                                                 {0x3B, 0x52, 0x8B},
                                                 {0x2C, 0x72, 0x8E},
                                                 {0x21, 0x90, 0x8C},
                                                 {0x27, 0xAD, 0x81},
                                                 {0x5D, 0xC8, 0x63},
                                                 {0xAA, 0xDC, 0x32},
                                                 {0xFD, 0xE7, 0x25}}};
inline Rgb Viridis(double f) {
  const double t = std::clamp(f, 0.0, 1.0) * (kViridis.size() - 1);
  const auto i = std::min(static_cast<std::size_t>(t), kViridis.size() - 2);
  const double u = t - static_cast<double>(i);
  const auto Mezclar = [u](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * u)); };
  const Rgb &a = kViridis[i], &b = kViridis[i + 1];
  return {Mezclar(a.r, b.r), Mezclar(a.g, b.g), Mezclar(a.b, b.b)};
}
inline std::string Hex(Rgb c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%02X%02X%02X", c.r, c.g, c.b);
  return s;
}

}  // namespace quimeral::viz
