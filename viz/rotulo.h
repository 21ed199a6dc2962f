// What a picture's title says about where its world comes from.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quimeral::viz {

struct Rotulo {
  std::string sArchivo;         // the settings file, as typed
  std::int64_t iSemilla = 0;    // the seed (a sweep's first seed)
  std::uint64_t iSemillas = 1;  // a sweep's count of seeds
  // --set KEY=VALUE over the file, in the order given: the world is the
  // file's only with them.
  std::vector<std::pair<std::string, std::int32_t>> oAjustes = {};
};

// The settings as a title names them: the file as typed, or its base name
// when typed from the root (a folder of one machine says nothing on
// another's screen), then every --set.
std::string Origen(const Rotulo& r);

}  // namespace quimeral::viz
