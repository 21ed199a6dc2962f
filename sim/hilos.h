// Work shared by threads that are optional: whatever starts helps.
#pragma once

#include <cstddef>
#include <functional>

namespace quimeral {

// Runs Trabajar on the calling thread and on up to iHilos - 1 threads more,
// and returns when every run has returned. A thread that cannot be started
// is left out, so Trabajar must take its work from something shared (such
// as an atomic counter) until none is left.
void EnHilos(std::size_t iHilos, const std::function<void()>& Trabajar);

}  // namespace quimeral
