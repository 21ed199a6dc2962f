// Colours that stay apart for readers with any common colour blindness
// (the Okabe-Ito set), and the roles they play in every picture.
#pragma once

#include <array>
#include <cstddef>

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

}  // namespace quimeral::viz
