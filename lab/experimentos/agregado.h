// One point's aggregate over its runs: what share never ends (with its
// Wilson interval), how long the others last (mean, sd, t interval), and the
// means of the other figures. It keeps sums only, so a point of any number
// of runs takes the same few bytes, and the order of its runs does not
// matter (under a target, the pilot's runs are its first rows, and the
// figures are those of the runs after them).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lab/experimentos/estadistica.h"
#include "lab/experimentos/filas.h"
#include "lab/experimentos/objetivo.h"

namespace quimeral::lab {

// point,KEY1,...,KEYm,status,runs,never_end,never_end_low,never_end_high,
// ends_after_mean,ends_after_sd,ends_after_low,ends_after_high,
// assembled_mean,immortal_mean,longest_life_mean,ends_after_runs,
// planned_runs,target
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
  // Under --until-ci, oObjetivo: its first kPiloto rows are the pilot's,
  // which only plan.
  explicit Agregado(std::optional<Objetivo> oObjetivo = std::nullopt) : oObjetivo_(oObjetivo) {}

  void Anotar(const FilaDeCorrida& f);
  // The row of point iPunto with values oValores.
  std::string Fila(std::uint64_t iPunto, const std::vector<std::int32_t>& oValores) const;
  CifrasDePunto Cifras() const;
  // The values of kRespuestas as the row gives them; none for a point whose
  // runs did not all go well, or a figure with no value (no run ends).
  ValoresDeRespuesta Respuestas() const;
  // Runs that went well.
  std::uint64_t Corridas() const { return oTodas_.iCorridas; }
  // The point's rows: every run made, however it went.
  std::uint64_t Filas() const { return iFilas_; }
  // The lines after which they ended, of those that ended.
  const Momentos& Finales() const { return oTodas_.oFinales; }
  bool Rechazado() const { return bRechazado_; }
  // Under a target, the pilot's runs that went well.
  std::uint64_t CorridasDelPiloto() const { return oPiloto_.iCorridas; }
  // Under a target, once the pilot's rows are in: the runs it calls for.
  std::optional<std::uint64_t> Pedidas() const;

 private:
  std::optional<Intervalo> IntervaloT() const {
    return IntervaloDeFinales(oTodas_.oFinales, oObjetivo_.has_value());
  }

  std::optional<Objetivo> oObjetivo_;
  bool bRechazado_ = false;
  bool bSinMemoria_ = false;
  std::uint64_t iFilas_ = 0;
  Cuentas oTodas_;
  Cuentas oPiloto_;
  Suma128 iArmados_ = 0;
  Suma128 iInmortales_ = 0;
  std::uint64_t iConVida_ = 0;
  Suma128 iVidas_ = 0;
};

}  // namespace quimeral::lab
