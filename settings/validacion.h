// The rules a set of settings must meet before a world is built from it:
// every rule guards a remainder by zero, a redraw that could never end or a
// table that would overflow. Nothing else is refused.
#pragma once

#include <string>
#include <vector>

#include "settings/configuracion.h"

namespace quimeral {

// Empty when the settings make a world that can be run; otherwise one line
// for every broken rule (Spanish, ASCII, no line end), always in the same
// order, each naming its keys and the values read. A rule that only applies
// when some count is not 0 is checked only then.
std::vector<std::string> ValidarConfiguracion(const Configuracion& oConfig);

}  // namespace quimeral
