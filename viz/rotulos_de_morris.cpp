// Where Morris's key labels go. Each label is a box that must stay clear of
// what the panel already holds: every dot and whisker from the start, then
// the labels and leader lines placed before it.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "viz/sensibilidad.h"
#include "viz/svg.h"

namespace quimeral::viz {

namespace {

using Caja = std::array<double, 4>;  // left, top, right, bottom

// Kept between a label and anything else, so no two touch.
constexpr double kHolgura = 1;
// A whisker's end ticks reach this far above and below its line.
constexpr double kAltoDeBigote = 3;
// The step of the search for a free place away from the dot.
constexpr double kPasoDeBusqueda = 3;
// A leader over another dot reads as that dot's, and one through a label
// hides letters: worth so many picture units of a longer leader.
constexpr double kCostoDePunto = 60;
constexpr double kCostoDeTexto = 200;

bool SeCubren(const Caja& a, const Caja& b) {
  return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

Caja Ensanchada(const Caja& c, double f) { return {c[0] - f, c[1] - f, c[2] + f, c[3] + f}; }

// Whether the segment from a to b passes through the box (Liang-Barsky).
bool Atraviesa(std::pair<double, double> a, std::pair<double, double> b, const Caja& c) {
  double t0 = 0;
  double t1 = 1;
  const double dx = b.first - a.first;
  const double dy = b.second - a.second;
  const std::array<std::pair<double, double>, 4> oLados = {
      {{-dx, a.first - c[0]}, {dx, c[2] - a.first}, {-dy, a.second - c[1]}, {dy, c[3] - a.second}}};
  for (const auto& [p, q] : oLados) {
    if (p == 0) {
      if (q <= 0) return false;
      continue;
    }
    const double t = q / p;
    if (p < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 >= t1) return false;
  }
  return true;
}

// The places fDesde, fDesde + kPasoDeBusqueda, ... up to fHasta.
std::vector<double> Pasos(double fDesde, double fHasta) {
  std::vector<double> r;
  for (int i = 0; fDesde + i * kPasoDeBusqueda <= fHasta; ++i)
    r.push_back(fDesde + i * kPasoDeBusqueda);
  return r;
}

struct Guia {
  std::pair<double, double> a, b;
};

// What a panel holds so far, and the room labels have.
class Panel {
 public:
  Panel(const std::vector<PuntoDeMorris>& oClaves, const Escala& x, const Escala& y)
      : oLimite_{x.fPx0 + 3, y.fPx1, x.fPx1 + kMargenDeRotulos, y.fPx0 - 2} {
    for (const PuntoDeMorris& k : oClaves) {
      const double cx = x(k.fMuEstrella);
      const double cy = y(k.fSigma);
      oPuntos_.push_back(Ensanchada({cx, cy, cx, cy}, kRadioDeMorris));
      if (k.oMuEstrella) {
        oBigotes_.push_back({x(k.oMuEstrella->first), cy - kAltoDeBigote, x(k.oMuEstrella->second),
                             cy + kAltoDeBigote});
      }
    }
  }
  // Whether a label may take box c: inside the room, clear of every dot,
  // whisker and label.
  bool Libre(const Caja& c) const {
    if (c[0] < oLimite_[0] || c[1] < oLimite_[1] || c[2] > oLimite_[2] || c[3] > oLimite_[3]) {
      return false;
    }
    const Caja h = Ensanchada(c, kHolgura);
    const auto Choca = [&h](const Caja& o) { return SeCubren(h, o); };
    return std::none_of(oPuntos_.begin(), oPuntos_.end(), Choca) &&
           std::none_of(oBigotes_.begin(), oBigotes_.end(), Choca) &&
           std::none_of(oRotulos_.begin(), oRotulos_.end(), Choca);
  }
  // How many leaders placed before pass through box c.
  std::size_t Guias(const Caja& c) const {
    const Caja h = Ensanchada(c, kHolgura);
    return static_cast<std::size_t>(std::count_if(
        oGuias_.begin(), oGuias_.end(), [&h](const Guia& g) { return Atraviesa(g.a, g.b, h); }));
  }
  // What a label in box c led to from its dot at p costs: the leader's
  // length, and more for each dot or label it passes over and each leader
  // through the box.
  double Costo(const Caja& c, const std::pair<double, double>& p) const {
    const std::pair<double, double> q = Cercano(c, p);
    double f = std::hypot(q.first - p.first, q.second - p.second) +
               kCostoDeTexto * static_cast<double>(Guias(c));
    for (const Caja& d : oPuntos_) {
      // A dot that covers p, its own first, cannot be left but over it.
      const bool bDentro = p.first > d[0] && p.first < d[2] && p.second > d[1] && p.second < d[3];
      if (!bDentro && Atraviesa(p, q, d)) f += kCostoDePunto;
    }
    for (const Caja& o : oRotulos_) {
      if (Atraviesa(p, q, o)) f += kCostoDeTexto;
    }
    return f;
  }
  void Poner(const Caja& c, const std::pair<double, double>& p, bool bGuia) {
    oRotulos_.push_back(c);
    if (bGuia) oGuias_.push_back({p, Cercano(c, p)});
  }
  const Caja& Limite() const { return oLimite_; }
  // The point of box c nearest p.
  static std::pair<double, double> Cercano(const Caja& c, const std::pair<double, double>& p) {
    return {std::clamp(p.first, c[0], c[2]), std::clamp(p.second, c[1], c[3])};
  }

 private:
  Caja oLimite_;
  std::vector<Caja> oPuntos_, oBigotes_, oRotulos_;
  std::vector<Guia> oGuias_;
};

// The free place of least cost, searched on a grid over the panel.
std::optional<LugarDeRotulo> Lejos(const Panel& oPanel, const std::string& sClave,
                                   const std::pair<double, double>& p) {
  const Caja& b = oPanel.Limite();
  std::optional<LugarDeRotulo> r;
  double fMejor = 0;
  for (const double yBase : Pasos(b[1] + kLetraChica, b[3] - 3)) {
    for (const double x : Pasos(b[0], b[2])) {
      const LugarDeRotulo l{x, yBase, true};
      const Caja c = CajaDeRotulo(l, sClave);
      const auto [qx, qy] = Panel::Cercano(c, p);
      // (The leader's length alone rules most places out, cheaply.)
      if (r && std::hypot(qx - p.first, qy - p.second) >= fMejor) continue;
      if (!oPanel.Libre(c)) continue;
      const double f = oPanel.Costo(c, p);
      if (r && f >= fMejor) continue;
      r = l;
      fMejor = f;
    }
  }
  return r;
}

// Beside the dot: right, left, then above or below it, each clear of a
// whisker through the dot when the first is not.
std::optional<LugarDeRotulo> Cerca(const Panel& oPanel, const std::string& sClave,
                                   const std::pair<double, double>& p) {
  const double w = AnchoDeTexto(sClave, kLetraChica);
  const std::array<std::pair<double, double>, 10> oCerca = {{{6, -5},
                                                             {6, -8},
                                                             {6, 15},
                                                             {-6 - w, -5},
                                                             {-6 - w, -8},
                                                             {-6 - w, 15},
                                                             {-w / 2, -8},
                                                             {-w / 2, 18},
                                                             {7, 4},
                                                             {-7 - w, 4}}};
  for (const auto& [dx, dy] : oCerca) {
    const LugarDeRotulo l{p.first + dx, p.second + dy, false};
    const Caja c = CajaDeRotulo(l, sClave);
    if (oPanel.Libre(c) && oPanel.Guias(c) == 0) return l;
  }
  return std::nullopt;
}

// The labels of oClaves (name, dot; top to bottom) one under another at
// the same left edge, right of their dots: of the columns whose labels are
// free, the one of least cost; none when no column fits.
std::vector<LugarDeRotulo> Columna(
    const Panel& oPanel,
    const std::vector<std::pair<std::string, std::pair<double, double>>>& oClaves) {
  if (oClaves.empty()) return {};
  constexpr double kPaso = kLetraChica + 3 + 2 * kHolgura + 0.5;
  double xDesde = oPanel.Limite()[0];
  double fAncho = 0;
  for (const auto& [s, p] : oClaves) {
    xDesde = std::max(xDesde, p.first + kRadioDeMorris + 2);
    fAncho = std::max(fAncho, AnchoDeTexto(s, kLetraChica));
  }
  const Caja& b = oPanel.Limite();
  const double fAlto = kPaso * static_cast<double>(oClaves.size() - 1);
  std::vector<LugarDeRotulo> oMejor;
  double fMejor = 0;
  for (const double x0 : Pasos(xDesde, b[2] - fAncho)) {
    for (const double y0 : Pasos(b[1] + kLetraChica, b[3] - 3 - fAlto)) {
      Panel oPrueba = oPanel;
      std::vector<LugarDeRotulo> oLugares;
      double f = 0;
      for (std::size_t k = 0; k < oClaves.size(); ++k) {
        const auto& [s, p] = oClaves[k];
        const LugarDeRotulo l{x0, y0 + kPaso * static_cast<double>(k), true};
        const Caja c = CajaDeRotulo(l, s);
        if (!oPrueba.Libre(c)) break;
        f += oPrueba.Costo(c, p);
        oPrueba.Poner(c, p, true);
        oLugares.push_back(l);
      }
      if (oLugares.size() == oClaves.size() && (oMejor.empty() || f < fMejor)) {
        oMejor = std::move(oLugares);
        fMejor = f;
      }
    }
  }
  return oMejor;
}

}  // namespace

std::array<double, 4> CajaDeRotulo(const LugarDeRotulo& l, const std::string& sClave) {
  // From the letters' tops to the descenders' feet.
  return {l.x, l.y - kLetraChica, l.x + AnchoDeTexto(sClave, kLetraChica), l.y + 3};
}

std::vector<LugarDeRotulo> RotulosDeMorris(const std::vector<PuntoDeMorris>& oClaves,
                                           const Escala& x, const Escala& y) {
  const auto Punto = [&](std::size_t i) {
    return std::pair<double, double>{x(oClaves[i].fMuEstrella), y(oClaves[i].fSigma)};
  };
  // The keys that matter most choose first.
  std::vector<std::size_t> oOrden(oClaves.size());
  std::iota(oOrden.begin(), oOrden.end(), 0);
  std::stable_sort(oOrden.begin(), oOrden.end(), [&](std::size_t a, std::size_t b) {
    return oClaves[a].fMuEstrella > oClaves[b].fMuEstrella;
  });
  Panel oPanel(oClaves, x, y);
  std::vector<std::optional<LugarDeRotulo>> oLugares(oClaves.size());
  std::vector<std::size_t> oApretadas;
  for (const std::size_t i : oOrden) {
    oLugares[i] = Cerca(oPanel, oClaves[i].sClave, Punto(i));
    if (oLugares[i]) {
      oPanel.Poner(CajaDeRotulo(*oLugares[i], oClaves[i].sClave), Punto(i), false);
    } else {
      oApretadas.push_back(i);
    }
  }
  // Keys crowded together: a column of labels in the open, top to bottom
  // as their dots are, so that no leader needs to pass another's label.
  std::stable_sort(oApretadas.begin(), oApretadas.end(),
                   [&](std::size_t a, std::size_t b) { return Punto(a).second < Punto(b).second; });
  std::vector<std::pair<std::string, std::pair<double, double>>> oColumna;
  oColumna.reserve(oApretadas.size());
  for (const std::size_t i : oApretadas) oColumna.emplace_back(oClaves[i].sClave, Punto(i));
  const std::vector<LugarDeRotulo> oEnColumna = Columna(oPanel, oColumna);
  for (std::size_t k = 0; k < oEnColumna.size(); ++k) {
    const std::size_t i = oApretadas[k];
    oLugares[i] = oEnColumna[k];
    oPanel.Poner(CajaDeRotulo(oEnColumna[k], oClaves[i].sClave), Punto(i), true);
  }
  std::vector<LugarDeRotulo> r;
  for (std::size_t i = 0; i < oClaves.size(); ++i) {
    if (!oLugares[i]) {
      // No column fits: each at the free place nearest its dot, or, in a
      // panel with no room left, beside the dot all the same.
      const std::pair<double, double> p = Punto(i);
      oLugares[i] = Lejos(oPanel, oClaves[i].sClave, p)
                        .value_or(LugarDeRotulo{p.first + 6, p.second - 5, false});
      oPanel.Poner(CajaDeRotulo(*oLugares[i], oClaves[i].sClave), p, oLugares[i]->bGuia);
    }
    r.push_back(*oLugares[i]);
  }
  return r;
}

}  // namespace quimeral::viz
