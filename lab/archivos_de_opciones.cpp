/*
 * Turns the parsed options into the files a run reads and writes. One constant table pairs each
 * option with a function that fetches its path and with its use; ArchivosDe walks it to sort paths
 * into inputs and outputs, and ListaDeEntradas walks it again for the inputs alone. Both skip
 * options whose path is empty and keep the table's order.
 */
#include "lab/archivos_de_opciones.h"

#include <array>
#include <string>
#include <utility>

#include "common/traduccion.h"
#include "lab/experimentos/manifiesto.h"

namespace quimeral::lab {

namespace {

// The member is a template argument, so each instantiation is a plain function whose address fits
// OpcionDeArchivo::Valor. The reference returned points into o and lives no longer than it.
template <auto pCampo>
const std::string& DeLaCorrida(const Opciones& o) {
  return o.*pCampo;
}

template <auto pCampo>
const std::string& DelExperimento(const Opciones& o) {
  return o.oExperimento.*pCampo;
}

using C = OpcionesDeCorrida;
using E = OpcionesDeExperimento;

constexpr std::array kOpciones{
    OpcionDeArchivo{"--summary", &DeLaCorrida<&C::sResumen>, Uso::kEscrito},
    OpcionDeArchivo{"--fates", &DeLaCorrida<&C::sDestinos>, Uso::kEscrito},
    OpcionDeArchivo{"--stats", &DeLaCorrida<&C::sEstadisticas>, Uso::kEscrito},
    OpcionDeArchivo{"--map", &DeLaCorrida<&C::sMapa>, Uso::kEscrito},
    OpcionDeArchivo{"--plot", &DeLaCorrida<&C::sGrafico>, Uso::kEscrito},
    OpcionDeArchivo{"--design", &DelExperimento<&E::sDiseno>, Uso::kLeido},
    OpcionDeArchivo{"--output", &DelExperimento<&E::sSalida>, Uso::kFilas},
    OpcionDeArchivo{"--aggregate", &DelExperimento<&E::sAgregado>, Uso::kEscrito},
    OpcionDeArchivo{"--curves", &DelExperimento<&E::sCurvas>, Uso::kEscrito},
    OpcionDeArchivo{"--aggregate-rows", &DelExperimento<&E::sFilasAAgregar>, Uso::kLeido},
    OpcionDeArchivo{"--sensitivity", &DelExperimento<&E::sSensibilidad>, Uso::kEscrito},
    OpcionDeArchivo{"--sensitivity-rows", &DelExperimento<&E::sFilasDeSensibilidad>, Uso::kLeido},
};

// The first string is the label for messages, the second the bare path: "--map" and "m.csv" give
// {"--map m.csv", "m.csv"}.
std::pair<std::string, std::string> Nombrado(const char* sOpcion, const std::string& sRuta) {
  return {std::string(sOpcion) + " " + sRuta, sRuta};
}

// Rows merged from shards are read without the settings file: a design
// they were made under is not theirs to tell.
bool LeeAjustes(const Opciones& o) {
  return o.oExperimento.sFilasAAgregar.empty() && o.oExperimento.sFilasDeSensibilidad.empty();
}

}  // namespace

// The span views a constant with static storage, so it stays valid however long a caller keeps it.
std::span<const OpcionDeArchivo> OpcionesDeArchivo() { return kOpciones; }

ArchivosDeLaCorrida ArchivosDe(const Opciones& o) {
  ArchivosDeLaCorrida a;
  a.sAjustes = o.sArchivo;
  for (const OpcionDeArchivo& c : kOpciones) {
    const std::string& sRuta = c.Valor(o);
    if (sRuta.empty()) continue;
    if (c.eUso == Uso::kLeido) {
      // Standard input is no file an output could be.
      if (sRuta != "-") a.oEntradas.push_back(Nombrado(c.sOpcion, sRuta));
      continue;
    }
    a.oSalidas.push_back(Nombrado(c.sOpcion, sRuta));
    // An output of "-" is still listed above, but has no files beside it.
    if (c.eUso != Uso::kFilas || sRuta == "-") continue;
    // A copy, not a reference: the loop below grows oSalidas, which may move its elements.
    const std::string sFilas = a.oSalidas.back().first;
    for (const auto& [sNombre, s] : ArchivosDeLasFilas(sRuta)) {
      a.oSalidas.emplace_back(Tr("{0} (its {1} {2})", sFilas, sNombre, s), s);
    }
  }
  return a;
}

Resultado ListaDeEntradas(const Opciones& o, std::string& sLista) {
  sLista.clear();
  const auto Anotar = [&sLista](const char* sOpcion, const std::string& sRuta) {
    if (sRuta.find('\n') != std::string::npos) {
      return Resultado::Fallo(Estado::kRechazado,
                              Tr("--list-inputs: the name of {0} holds a line break, and the "
                                 "list gives one a line; rename the file",
                                 sOpcion));
    }
    sLista.append(sRuta).push_back('\n');
    return Resultado{};
  };
  if (LeeAjustes(o)) {
    if (Resultado r = Anotar("SETTINGS_FILE", o.sArchivo); !r.Bien()) return r;
  }
  for (const OpcionDeArchivo& c : kOpciones) {
    const std::string& sRuta = c.Valor(o);
    if (c.eUso != Uso::kLeido || sRuta.empty() || sRuta == "-") continue;
    // A refusal leaves the names appended so far in sLista, so the list is whole only when the
    // result is good.
    if (Resultado r = Anotar(c.sOpcion, sRuta); !r.Bien()) return r;
  }
  return {};
}

}  // namespace quimeral::lab
