// 32-bit settings and counts are signed, but the world does its arithmetic
// on them modulo 2^32: it goes through unsigned types, where wrapping is
// defined.
#pragma once

#include <cstdint>

namespace quimeral {

// The same 32 bits read as unsigned: -1 is 4294967295.
constexpr std::uint32_t SinSigno(std::int32_t v) { return static_cast<std::uint32_t>(v); }

}  // namespace quimeral
