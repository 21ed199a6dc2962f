// One world run as the options ask: the plain run when none are given.
#pragma once

#include "common/resultados.h"
#include "lab/opciones.h"
#include "settings/configuracion.h"

namespace quimeral::lab {

// Reads the settings file into oConfig and applies the --set options after
// it; prints why on standard error when the file cannot be read.
bool LeerAjustes(const Opciones& oOpciones, Configuracion& oConfig);
void AplicarAjustes(const Opciones& oOpciones, Configuracion& oConfig);

Estado Revisar(const Opciones& oOpciones);         // --check
Estado MostrarAjustes(const Opciones& oOpciones);  // --print-settings
Estado Experimentar(const Opciones& oOpciones);    // a run

// Prints "quimeral: WHAT: WHY" on standard error and gives back e.
Estado Fallar(Estado e, const std::string& sQue, const std::string& sMotivo);

}  // namespace quimeral::lab
