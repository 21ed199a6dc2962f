// What makes an experiment itself, written beside its rows (FILE.manifest)
// so that --resume can tell that a file holds rows of this very experiment:
// the settings in effect, the --set options, the design (its keys, size
// and a hash), the seeds and replicates, the shard and what
// else changes the rows or the curves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lab/experimentos/diseno.h"
#include "lab/experimentos/opciones_de_experimento.h"
#include "settings/configuracion.h"

namespace quimeral::lab {

// FILE.manifest, beside the rows FILE: beside the real file, whatever name
// it is reached by, so that every name of the rows finds their manifest.
std::string RutaDeManifiesto(const std::string& sFilas);
// FILE.sums, beside the rows FILE: the sums of the writes of its rows
// (archivos/sumas.h).
std::string RutaDeSumas(const std::string& sFilas);
// Whether rows written to sFilas get a manifest and a lock beside them: a
// regular file, or one not made yet. Standard output, a device (/dev/null)
// or a FIFO hold no rows to take up again, and nothing is made beside them.
bool TieneManifiesto(const std::string& sFilas);
// The files written beside the rows sFilas (the manifest, the sums, the
// lock), each with how a message names it. A file made beside the rows
// enters here, and is then checked as every output is.
std::vector<std::pair<std::string, std::string>> ArchivosDeLasFilas(const std::string& sFilas);

struct Planilla {
  Configuracion oConfig;  // the settings file, then --set
  std::vector<std::pair<std::string, std::int32_t>> oAjustes;
  const Diseno* pDiseno = nullptr;
  std::uint64_t iPrimeraSemilla = 0;
  std::uint64_t iReplicas = 1;
  Fragmento oFragmento;
  std::optional<double> oAnchoIc;
  std::optional<double> oAnchoNunca;
  std::optional<std::uint64_t> oTope;  // -n: the curves' last line
};

// The manifest's text: one "name value" line each.
std::string TextoDeManifiesto(const Planilla& p);

// What tells one design from another, as 16 hex digits: FNV-1a (64 bits)
// of a table's design file, or of a grid's keys and lists (not of its
// points: a grid of a billion points is hashed at once).
std::string HuellaDeDiseno(const Diseno& oDiseno);

// The first line where two manifests differ, as "'A' / 'B'"; empty when
// they are equal.
std::string DiferenciaDeManifiestos(std::string_view sGuardado, std::string_view sEste);

// The first seed a manifest records; none when it has none.
std::optional<std::uint64_t> SemillaDeManifiesto(std::string_view sTexto);

// The rows the experiment a manifest records ends with: its shard's runs,
// or for a run of unknown length (a target decides it as the runs go) the
// rows its `finished` line says it wrote; none when that cannot be told
// (such a run not finished, a text that is no manifest).
std::optional<std::uint64_t> CorridasDeManifiesto(std::string_view sTexto);

// The line a run of unknown length adds to its manifest once its iFilas
// rows are all written.
std::string LineaDeTerminado(std::uint64_t iFilas);

// Whether a manifest records a run of unknown length that did not finish:
// killed, or stopped, before its `finished` line.
bool SinTerminar(std::string_view sTexto);

}  // namespace quimeral::lab
