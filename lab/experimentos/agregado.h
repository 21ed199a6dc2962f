// One point's aggregate over its runs: what share never ends (with its
// Wilson interval), how long the others last (mean, sd, t interval), and the
// means of the other figures. It keeps sums only, so a point of any number
// of runs takes the same few bytes, and the order of its runs does not
// matter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lab/experimentos/estadistica.h"
#include "lab/experimentos/filas.h"

namespace quimeral::lab {

// point,KEY1,...,KEYm,status,runs,never_end,never_end_low,never_end_high,
// ends_after_mean,ends_after_sd,ends_after_low,ends_after_high,
// assembled_mean,immortal_mean,longest_life_mean
std::string CabeceraDeAgregado(const std::vector<std::string>& sClaves);

// What a picture of the point shows.
struct CifrasDePunto {
  bool bCorrio = false;                        // some run went well
  std::optional<double> oMedia, oBajo, oAlto;  // ends_after
  double fNunca = 0, fNuncaBajo = 0, fNuncaAlto = 0;
};

// The point's figures a sensitivity analysis takes as its responses,
// named by their columns: the share that never ends and the means.
inline constexpr std::array<const char*, 5> kRespuestas = {
    "never_end", "ends_after_mean", "assembled_mean", "immortal_mean", "longest_life_mean"};
using ValoresDeRespuesta = std::array<std::optional<double>, kRespuestas.size()>;

class Agregado {
 public:
  void Anotar(const FilaDeCorrida& f);
  // The row of point iPunto with values oValores.
  std::string Fila(std::uint64_t iPunto, const std::vector<std::int32_t>& oValores) const;
  CifrasDePunto Cifras() const;
  // The values of kRespuestas as the row gives them; none for a point whose
  // runs did not all go well, or a figure with no value (no run ends).
  ValoresDeRespuesta Respuestas() const;
  // Runs that went well.
  std::uint64_t Corridas() const { return iCorridas_; }
  // The ends_after of the runs that end so far.
  const Momentos& Finales() const { return oFinales_; }

 private:
  bool bRechazado_ = false;
  bool bSinMemoria_ = false;
  std::uint64_t iCorridas_ = 0;
  std::uint64_t iEternas_ = 0;
  Momentos oFinales_;
  Suma128 iArmados_ = 0;
  Suma128 iInmortales_ = 0;
  std::uint64_t iConVida_ = 0;
  Suma128 iVidas_ = 0;
};

}  // namespace quimeral::lab
