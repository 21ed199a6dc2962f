// The program behind main: reads the options and runs one world, a sweep,
// or a check of the settings. Returns the exit status.
#pragma once

namespace quimeral::lab {

int Programa(int argc, const char* const* argv);

}  // namespace quimeral::lab
