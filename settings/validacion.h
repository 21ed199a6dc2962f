// The rules a set of settings must meet before a world is built from it:
// every rule guards a remainder by zero, a redraw that could never end or a
// table that would overflow. Nothing else is refused.
#pragma once

#include <string>

#include "settings/configuracion.h"

namespace quimeral {

// Empty when the settings make a world that can be run; otherwise one line
// (Spanish, ASCII, no line end) naming the keys at fault and the rule.
std::string ValidarConfiguracion(const Configuracion& oConfig);

}  // namespace quimeral
