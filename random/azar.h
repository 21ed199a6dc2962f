// The system's own random source: one linear congruential generator for the
// whole process. Every draw of a world comes from it, in a fixed order, so
// one seed and one set of settings always give the same world.
#pragma once

#include <cstdint>

namespace quimeral {

// Sets the generator's state.
void srand(std::uint32_t iSemilla);

// The next number, from 0 to 32767.
int rand();

}  // namespace quimeral
