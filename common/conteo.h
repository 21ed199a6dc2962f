// A counting sort by key, in the caller's tables and in two walks over the
// same entries: the first counts each key's entries and turns the counts
// into where each key starts, the second places every entry's value after
// those of its key placed before it. Entries of one key keep the order of
// the walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace quimeral {

// piInicio[c + 1] holds key c's count (piInicio[0] is 0); afterwards
// piInicio[c] is where key c starts and the last entry is the total.
inline void Acumular(std::span<std::uint32_t> piInicio) {
  for (std::size_t c = 1; c < piInicio.size(); ++c) piInicio[c] += piInicio[c - 1];
}

// Recorrer(Visitar) calls Visitar(c, v) for every entry, key c below
// piInicio.size() - 1. Sets piInicio (one entry a key and one more) to
// where each key starts and returns the number of entries.
template <typename F>
std::uint32_t ContarPorClave(std::span<std::uint32_t> piInicio, F&& Recorrer) {
  if (piInicio.empty()) return 0;
  std::memset(piInicio.data(), 0, piInicio.size_bytes());
  Recorrer([&](std::size_t c, std::uint32_t /*v*/) { ++piInicio[c + 1]; });
  Acumular(piInicio);
  return piInicio.back();
}

// The second walk, the same as the first: each value goes to pValores (room
// for every entry) at its key's next place. piLugar (one entry a key) ends
// up where each key ends.
template <typename F>
void ColocarPorClave(std::span<const std::uint32_t> piInicio, std::uint32_t* piLugar,
                     std::uint32_t* pValores, F&& Recorrer) {
  if (piInicio.empty()) return;
  std::memcpy(piLugar, piInicio.data(), (piInicio.size() - 1) * sizeof(std::uint32_t));
  Recorrer([&](std::size_t c, std::uint32_t v) { pValores[piLugar[c]++] = v; });
}

}  // namespace quimeral
