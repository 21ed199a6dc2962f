// The pictures of which settings matter. Sobol': a panel per response, a
// row per key (ordered by ST, largest first) with a bar of S1 and one of
// ST, each with its 95 % interval as a whisker. Morris: a panel per
// response, mu* across and sigma up, a labelled dot per key with mu*'s
// interval. A response whose indices could not be estimated shows why.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "viz/ejes.h"
#include "viz/rotulo.h"

namespace quimeral::viz {

using Tramo = std::pair<double, double>;  // an interval, low to high

struct BarraDeSobol {
  std::string sClave;
  double fS1 = 0, fST = 0;
  std::optional<Tramo> oS1, oST;
};

struct PanelDeSobol {
  std::string sRespuesta;
  std::string sDebajo;                // "n = 250 base rows, 6 left out"
  std::string sNota;                  // why there are no indices; empty when there are
  std::vector<BarraDeSobol> oClaves;  // in the order drawn
};

// Where a Sobol' picture puts things: one index scale for every panel, and
// the top of each panel's first row.
struct LaminaDeSobol {
  Escala x;
  std::vector<double> oArribas;
  double fAlto;
  static constexpr double kAltoFila = 24;
  // The middle of the S1 bar of row i of panel p (the ST bar is below).
  double MedioS1(std::size_t p, std::size_t i) const {
    return oArribas[p] + kAltoFila * static_cast<double>(i) + 7;
  }
  double MedioST(std::size_t p, std::size_t i) const { return MedioS1(p, i) + 10; }
};
LaminaDeSobol LaminaDe(const std::vector<PanelDeSobol>& oPaneles);
// sDebajo: the line under the title (the design and the seeds).
std::string GraficoDeSobol(const std::vector<PanelDeSobol>& oPaneles, const std::string& sDebajo,
                           const Rotulo& oRotulo);

struct PuntoDeMorris {
  std::string sClave;
  double fMuEstrella = 0, fSigma = 0;
  std::optional<Tramo> oMuEstrella;
};

struct PanelDeMorris {
  std::string sRespuesta, sDebajo, sNota;
  std::vector<PuntoDeMorris> oClaves;
};

struct LaminaDeMorris {
  std::vector<Escala> x, y;  // each panel's
  double fAlto;
};
LaminaDeMorris LaminaDe(const std::vector<PanelDeMorris>& oPaneles);

// Where a key's label is written: its start and baseline, and whether it
// lies away from its dot, tied to it by a leader line.
struct LugarDeRotulo {
  double x, y;
  bool bGuia = false;
};
// Each key's label in a panel of scales x and y, covering no other label,
// no dot, no whisker of mu*'s interval and no leader line, inside the panel
// (and the margin right of it). The keys of largest mu* are placed first,
// each beside its dot (right of and above it when free) or, where keys
// crowd, at the free place nearest its dot with a leader line. In the order
// of oClaves.
std::vector<LugarDeRotulo> RotulosDeMorris(const std::vector<PuntoDeMorris>& oClaves,
                                           const Escala& x, const Escala& y);
// The box a label at l covers, for a key named sClave: left, top, right,
// bottom.
std::array<double, 4> CajaDeRotulo(const LugarDeRotulo& l, const std::string& sClave);
// How far right of the panel a label may reach.
inline constexpr double kMargenDeRotulos = 110;
// The radius of a key's dot.
inline constexpr double kRadioDeMorris = 4;

std::string GraficoDeMorris(const std::vector<PanelDeMorris>& oPaneles, const std::string& sDebajo,
                            const Rotulo& oRotulo);

}  // namespace quimeral::viz
