// --until-ci and --until-ci-share: how many runs a point gets so that its
// intervals come out about as narrow as asked, without looking at them as
// they grow (stopping when an interval happens to be narrow picks the
// lucky ones, and their 95 % intervals then cover less often than that).
// In two stages: a pilot of the first kPiloto seeds, whose spread fixes the
// runs the point needs; then exactly those, at most K - kPiloto, on which
// alone the point's figures rest. Runs chosen by the pilot and not mixed
// with it are simply a fixed number of runs: their mean is unbiased and
// their intervals cover as those of a fixed-n experiment do (a pilot
// counted in would pull the mean, as its runs also set how many follow).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lab/experimentos/estadistica.h"
#include "lab/experimentos/opciones_de_experimento.h"

namespace quimeral::lab {

// The pilot's runs: enough for its sd to plan from, few beside most plans;
// also the fewest runs of the second stage.
inline constexpr std::uint64_t kPiloto = 20;
// The fewest replicates a target takes: the pilot and a second stage as large.
inline constexpr std::uint64_t kMinimoConObjetivo = 2 * kPiloto;
// The fewest runs that end, under a target, from which the pilot plans and
// on which an interval of ends_after rests; below it the interval is left
// empty, as an sd of two or three values says too little.
inline constexpr std::uint64_t kPisoDeFinales = 5;

struct Objetivo {
  std::optional<double> oAnchoFinal;  // --until-ci W: ends_after's t interval
  std::optional<double> oAnchoNunca;  // --until-ci-share V: never_end's Wilson interval
  std::uint64_t iMaximo = kMinimoConObjetivo;  // --replicates K

  // The most runs of the second stage.
  std::uint64_t Segunda() const { return iMaximo - kPiloto; }
};

// The targets of --until-ci and --until-ci-share, none without them.
std::optional<Objetivo> ObjetivoDe(const PedidoDeExperimento& o);

// What the runs that went well show: how many, how many never end, and
// the ends_after of the others.
struct Cuentas {
  std::uint64_t iCorridas = 0;
  std::uint64_t iEternas = 0;
  Momentos oFinales;
};

// The runs of the second stage the pilot calls for (at least kPiloto; more
// than K - kPiloto when the targets need as many); none when it cannot
// tell: no run went well, or ends_after is a target and fewer than
// kPisoDeFinales runs end or they all end alike.
std::optional<std::uint64_t> CorridasPedidas(const Objetivo& o, const Cuentas& oPiloto);

// Whether the intervals over the second stage's runs meet the targets:
// "met"; else "cap" when the pilot asked for more than K - kPiloto runs or
// could not tell, and "missed" when it did not and chance made them wider.
std::string_view Meta(const Objetivo& o, std::optional<std::uint64_t> oPedidas,
                      const Cuentas& oTodas);

// The t interval of ends_after that may be called 95 %: none from fewer
// than two values (kPisoDeFinales under a target), nor when they are all
// alike (an sd of 0 says nothing of the spread).
std::optional<Intervalo> IntervaloDeFinales(const Momentos& m, bool bConObjetivo);

}  // namespace quimeral::lab
