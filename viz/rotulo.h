// What a picture's title says about where its world comes from.
#pragma once

#include <cstdint>
#include <string>

namespace quimeral::viz {

struct Rotulo {
  std::string sArchivo;         // the settings file
  std::int64_t iSemilla = 0;    // the seed (a sweep's first seed)
  std::uint64_t iSemillas = 1;  // a sweep's count of seeds
};

}  // namespace quimeral::viz
