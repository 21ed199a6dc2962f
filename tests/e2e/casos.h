// The conformance worlds as the lab tests read them: the settings file, the
// seed, the expected text cut into its reports and survivors lines, the run's
// metadata, and each organism's fate from an independent reference.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {

// The case folders under tests/data/cases, sorted.
std::vector<std::string> Casos();

struct FilaDestino {
  bool bVivo = false;
  std::int64_t iEstabilidad = 0;
  std::int64_t iCambio = 0;
  std::optional<std::uint64_t> oUltima;  // none: never dies
};

struct Caso {
  std::string sNombre;
  std::string sAjustes;  // the settings file's bytes
  std::uint32_t iSemilla = 0;
  nlohmann::json oMeta;
  std::string sDestinos;  // fates.csv as it is
  std::vector<FilaDestino> oDestinos;
  // The expected text after the banner: the reports, then every complete
  // survivors line ("\n\nSobreviven: ..." without the run's last "\n").
  std::string sInformes;
  std::vector<std::string> oLineas;
  bool bTermina = false;  // the expected text is the whole run

  // Survivors line k, from the expected text where it holds it, else from
  // the fates.
  std::string Linea(std::uint64_t k) const;
  // The lines from k to h, inclusive.
  std::string Lineas(std::uint64_t k, std::uint64_t h) const;
  // The line that lists nobody, the first from which all are the same, and
  // the longest life of those that die: from the fates.
  std::optional<std::uint64_t> Final() const;
  std::optional<std::uint64_t> Estable() const;
  std::optional<std::uint64_t> VidaMasLarga() const;
};

Caso LeerCaso(const std::string& sNombre);

// The lines of a run's standard error that are not warnings about the
// settings file (the conformance files are odd on purpose).
std::string SinAvisos(const std::string& sErrores);

// The case's world in a fresh directory, run with `oArgumentos` on the real
// clock (a seeded run needs no other).
struct CorridaDeCaso {
  DirectorioTemporal oDirectorio;
  Proceso r;
};
void CorrerCaso(const Caso& c, const std::vector<std::string>& oArgumentos, CorridaDeCaso& oCorrida,
                Destino eDestino = Destino::kTubo);

}  // namespace quimeral::e2e
