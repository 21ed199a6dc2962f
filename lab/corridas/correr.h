// One world run as the options ask: the plain run when none are given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/resultados.h"
#include "lab/corridas/opciones_de_corrida.h"
#include "salida/salida.h"
#include "settings/configuracion.h"
#include "sim/corrida.h"
#include "sim/destinos.h"
#include "sim/mundo.h"

namespace quimeral::lab {

// Reads the settings file into oConfig, with its warnings on standard
// error, and applies the --set options after it. A failure when the file
// cannot be read.
[[nodiscard]] Resultado LeerAjustes(const OpcionesDeCorrida& oOpciones, Configuracion& oConfig);
// What stops a run of setup, said as the lines the program prints (each
// reason a line; a failed pSalida by its error).
[[nodiscard]] Resultado Explicar(const OpcionesDeCorrida& oOpciones, const Resultado& r,
                                 const Salida* pSalida = nullptr);
// Not one thread for a sweep's or an experiment's worlds could be started.
Resultado SinHilos();
// One world of a sweep or an experiment: built, and its fates worked out, on
// the calling thread alone (their threads are busy with worlds of their
// own), then handed to fMedir. bMemoriaRevisada: the caller has already
// found room for it (a sweep counts all its worlds in flight at once).
[[nodiscard]] Resultado MedirMundo(
    const Configuracion& oConfig, std::uint32_t iSemilla, bool bMemoriaRevisada,
    const std::function<void(const Mundo&, const Destinos&)>& fMedir);
// Each broken rule, a line; kRechazado.
[[nodiscard]] Resultado Rechazar(const OpcionesDeCorrida& oOpciones,
                                 const std::vector<std::string>& sMotivos);

// What --check finds in settings already read: every broken rule
// (kRechazado), else why the world would not fit (kSinMemoria), else
// nothing; the reasons without the file's name.
[[nodiscard]] Resultado RevisarAjustes(const Configuracion& oConfig);
// The settings as a settings file, "KEY = VALUE;" a line, in the keys' order.
std::string TextoDeAjustes(const Configuracion& oConfig);
// The lines of a quiet run: up to line oMaxCiclos, and with none, or with
// bHastaEstable, no further than the first line from which all are the same.
Tramo TramoSilencioso(std::optional<std::uint64_t> oMaxCiclos, bool bHastaEstable);

[[nodiscard]] Resultado Revisar(const OpcionesDeCorrida& oOpciones);         // --check
[[nodiscard]] Resultado MostrarAjustes(const OpcionesDeCorrida& oOpciones);  // --print-settings
// A run, with up to iHilos threads.
[[nodiscard]] Resultado CorrerUnMundo(const OpcionesDeCorrida& oOpciones, std::uint32_t iHilos);

// Status e with the one line "WHAT: WHY".
[[nodiscard]] Resultado Fallo(Estado e, const std::string& sQue, const std::string& sMotivo);

// Writes sTexto on standard output and flushes it; a failure says why
// (nothing when the reader went away).
[[nodiscard]] Resultado Imprimir(std::string_view sTexto);

}  // namespace quimeral::lab
