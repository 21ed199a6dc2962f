// A colour scale that is perceptually uniform, reads in grey and stays
// apart for every common colour blindness: viridis, from dark purple (0) to
// yellow (1), as nine of its published colours with straight lines between.
#pragma once

#include <string>

namespace quimeral::viz {

struct Rgb {
  int r, g, b;
};

// The scale's colour at f in [0, 1] (clamped).
Rgb Viridis(double f);
// "#RRGGBB".
std::string Hex(Rgb c);

}  // namespace quimeral::viz
