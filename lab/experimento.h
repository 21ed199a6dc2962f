// One world run as the options ask: the plain run when none are given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/resultados.h"
#include "lab/opciones.h"
#include "salida/salida.h"
#include "settings/configuracion.h"

namespace quimeral::lab {

// Reads the settings file into oConfig, with its warnings on standard
// error, and applies the --set options after it. When the file cannot be
// read, says why and gives the exit status.
std::optional<Estado> LeerAjustes(const Opciones& oOpciones, Configuracion& oConfig);
// What stops a run, told on standard error (each reason a line; a failed
// pSalida by its error), and the exit status it gives.
Estado Avisar(const Opciones& oOpciones, const Resultado& r, const Salida* pSalida = nullptr);
// The fates' table that could not be had.
Resultado SinMemoriaParaDestinos();
// Prints each broken rule on standard error; kRechazado.
Estado Rechazar(const Opciones& oOpciones, const std::vector<std::string>& sMotivos);

Estado Revisar(const Opciones& oOpciones);         // --check
Estado MostrarAjustes(const Opciones& oOpciones);  // --print-settings
// A run, with up to iHilos threads.
Estado Experimentar(const Opciones& oOpciones, std::uint32_t iHilos);

// Prints "quimeral: WHAT: WHY" on standard error and gives back e.
Estado Fallar(Estado e, const std::string& sQue, const std::string& sMotivo);

// Writes sTexto on standard output and flushes it: kTerminado, or
// kSalidaFallida once it has said why (nothing when the reader went away).
Estado Imprimir(std::string_view sTexto);

}  // namespace quimeral::lab
