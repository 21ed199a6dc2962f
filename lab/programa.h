// The program behind main: reads the options and runs one world, a sweep,
// or a check of the settings. Returns the exit status.
#pragma once

#include <functional>

namespace quimeral::lab {

int Programa(int argc, const char* const* argv);

// The status fCuerpo returns; for anything it throws, a line on standard
// error that says what went wrong and the status for it, so that nothing
// leaves main by an exception.
int SinExcepciones(const std::function<int()>& fCuerpo);

}  // namespace quimeral::lab
