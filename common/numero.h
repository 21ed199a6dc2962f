// Whole decimal numbers read from text, exactly: the text must be the
// number and nothing else (no sign for unsigned types, no blanks, no base
// prefix), and it must fit the type. Settings, options, rows and system
// files are all read this way.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace quimeral {

template <typename T>
std::optional<T> NumeroExacto(std::string_view s) {
  T v{};
  const char* const pFin = s.data() + s.size();
  const auto [p, ec] = std::from_chars(s.data(), pFin, v);
  if (s.empty() || ec != std::errc() || p != pFin) return std::nullopt;
  return v;
}

}  // namespace quimeral
