/*
 * Draws the Sobol' and Morris pictures in two passes: a LaminaDe overload first fixes the scales,
 * the panel positions and the total height, then the drawing function creates an Svg of that
 * height and places everything by those coordinates. The layout holds an entry for each panel, in
 * the order of oPaneles, so one index p serves both. A panel with a note takes a short strip
 * showing that text and gets no bars, dots or axes. Morris labels are placed by RotulosDeMorris
 * from the same scales that place the dots.
 */
#include "viz/sensibilidad.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include "common/traduccion.h"

#include "viz/paleta.h"
#include "viz/svg.h"

namespace quimeral::viz {

namespace {

// Key names sit left of the bars, so the bars start further right than
// the other plots' panels.
constexpr double kIzquierdaDeBarras = 150;
// The layouts add this above each panel's content and the drawing code subtracts it again to find
// the heading, so both must use the same value.
constexpr double kCabezaDePanel = 46;  // the response's name and its counts
constexpr double kPieDePanel = 56;     // the index axis
constexpr double kAltoDeNota = 30;
constexpr double kAltoDeBarra = 8;
constexpr double kAltoMorris = 260;

std::string Relleno(const char* sColor) { return std::string("fill=\"") + sColor + "\""; }

// Shared by the intervals and the legend's sample line, so the two look alike.
const std::string kBigote = std::string("stroke=\"") + kNegro + "\" stroke-width=\"1.2\"";

// The title names the settings file itself.
void Cabeza(Svg& oSvg, const std::string& sTitulo, const std::string& sDebajo) {
  oSvg.Texto(kPanelIzquierda, 28, sTitulo, kLetraTitulo, Ancla::kInicio, "font-weight=\"bold\"");
  oSvg.Texto(kPanelIzquierda, 50, sDebajo);
}

void NombreDePanel(Svg& oSvg, double x, double y, const std::string& sRespuesta,
                   const std::string& sDebajo) {
  oSvg.Texto(x, y + 16, sRespuesta, kLetra, Ancla::kInicio, "font-weight=\"bold\"");
  oSvg.Texto(x, y + 32, sDebajo, kLetraChica);
}

// Draws nothing without an interval. The ticks' reach of 3 equals kAltoDeBigote in the label
// placement, which keeps labels clear of that box: change both together.
void Bigote(Svg& oSvg, const Escala& x, double y, const std::optional<Tramo>& o) {
  if (!o) return;
  oSvg.Linea(x(o->first), y, x(o->second), y, kBigote);
  for (const double v : {o->first, o->second}) oSvg.Linea(x(v), y - 3, x(v), y + 3, kBigote);
}

// A bar from 0 to v (leftwards when v < 0).
void Barra(Svg& oSvg, const Escala& x, double yMedio, double v, const char* sColor) {
  // Sorting the ends around 0 keeps the width from going negative: v = -0.2 runs from x(-0.2) to
  // x(0).
  const double a = x(std::min(v, 0.0));
  const double b = x(std::max(v, 0.0));
  oSvg.Rectangulo(a, yMedio - kAltoDeBarra / 2, b - a, kAltoDeBarra, Relleno(sColor));
}

// Three keys take 46 + 3 * 24 + 56 = 174 units; a note takes 46 + 30 = 76, whatever keys the panel
// holds.
double AltoDePanelDeSobol(const PanelDeSobol& p) {
  return kCabezaDePanel +
         (p.sNota.empty()
              ? LaminaDeSobol::kAltoFila * static_cast<double>(p.oClaves.size()) + kPieDePanel
              : kAltoDeNota);
}

// x is a copy that moves right past each entry by its swatch, its text's width and a gap, so the
// whisker sample lands after the last one.
void Leyenda(Svg& oSvg, double x, double y,
             const std::vector<std::pair<const char*, std::string>>& oEntradas) {
  for (const auto& [sColor, sTexto] : oEntradas) {
    oSvg.Rectangulo(x, y + 2, 26, 10, Relleno(sColor));
    oSvg.Texto(x + 34, y + 12, sTexto);
    x += 34 + AnchoDeTexto(sTexto) + 24;
  }
  oSvg.Linea(x, y + 7, x + 26, y + 7, kBigote);
  oSvg.Texto(x + 34, y + 12, Tr("95% bootstrap interval"));
}

}  // namespace

LaminaDeSobol LaminaDe(const std::vector<PanelDeSobol>& oPaneles) {
  // Every panel on one scale from 0 (or below) to 1 (or above), so bars
  // compare across responses.
  double fMenor = 0;
  double fMayor = 1;
  for (const PanelDeSobol& p : oPaneles) {
    for (const BarraDeSobol& b : p.oClaves) {
      for (const double v : {b.fS1, b.fST}) {
        fMenor = std::min(fMenor, v);
        fMayor = std::max(fMayor, v);
      }
      // Intervals can reach past their bars, so they widen the scale too: one from -0.1 to 0.3
      // lowers fMenor to -0.1.
      for (const std::optional<Tramo>& o : {b.oS1, b.oST}) {
        if (!o) continue;
        fMenor = std::min(fMenor, o->first);
        fMayor = std::max(fMayor, o->second);
      }
    }
  }
  LaminaDeSobol l{{fMenor, fMayor, kIzquierdaDeBarras, kIzquierdaDeBarras + kPanelAncho}, {}, 0};
  double y = kPanelArriba;
  for (const PanelDeSobol& p : oPaneles) {
    // Stored for panels with a note as well, or the later panels' indices would shift.
    l.oArribas.push_back(y + kCabezaDePanel);
    y += AltoDePanelDeSobol(p);
  }
  l.fAlto = y + 10;
  return l;
}

std::string GraficoDeSobol(const std::vector<PanelDeSobol>& oPaneles, const std::string& sDebajo,
                           const Rotulo& oRotulo) {
  const LaminaDeSobol l = LaminaDe(oPaneles);
  Svg oSvg(l.x.fPx1 + 110, l.fAlto);
  Cabeza(oSvg, Tr("Sobol' indices: {0}", Origen(oRotulo)), sDebajo);
  Leyenda(oSvg, kIzquierdaDeBarras, 58,
          {{kAzul, Tr("S1: first order")}, {kNaranja, Tr("ST: total (with interactions)")}});
  for (std::size_t p = 0; p < oPaneles.size(); ++p) {
    const PanelDeSobol& o = oPaneles[p];
    NombreDePanel(oSvg, kPanelIzquierda - 70, l.oArribas[p] - kCabezaDePanel, o.sRespuesta,
                  o.sDebajo);
    if (!o.sNota.empty()) {
      oSvg.Texto(kIzquierdaDeBarras, l.oArribas[p] + 14, o.sNota, kLetra, Ancla::kInicio,
                 "font-style=\"italic\"");
      continue;
    }
    const double fAbajo =
        l.oArribas[p] + LaminaDeSobol::kAltoFila * static_cast<double>(o.oClaves.size());
    // The lines at 0 and 1, what an index lies between.
    for (const double v : {0.0, 1.0}) {
      oSvg.Linea(l.x(v), l.oArribas[p], l.x(v), fAbajo,
                 std::string("stroke=\"") + kGris + "\" stroke-dasharray=\"3,3\"");
    }
    for (std::size_t i = 0; i < o.oClaves.size(); ++i) {
      const BarraDeSobol& b = o.oClaves[i];
      // The two bars' middles are 10 apart, so a baseline 9 below the first sets the key's name
      // beside the pair.
      oSvg.Texto(kIzquierdaDeBarras - 8, l.MedioS1(p, i) + 9, b.sClave, kLetraChica, Ancla::kFin);
      Barra(oSvg, l.x, l.MedioS1(p, i), b.fS1, kAzul);
      Barra(oSvg, l.x, l.MedioST(p, i), b.fST, kNaranja);
      // Whiskers come after the bars because SVG paints later shapes on top.
      Bigote(oSvg, l.x, l.MedioS1(p, i), b.oS1);
      Bigote(oSvg, l.x, l.MedioST(p, i), b.oST);
    }
    EjeX(oSvg, l.x, fAbajo + 4, Tr("index (share of the response's variance)"), Unidad::kReal);
  }
  return std::move(oSvg).Terminar();
}

// ---------------------------------------------------------------------------

LaminaDeMorris LaminaDe(const std::vector<PanelDeMorris>& oPaneles) {
  LaminaDeMorris l{{}, {}, 0};
  double y = kPanelArriba;
  for (const PanelDeMorris& p : oPaneles) {
    double fMu = 0;
    double fSigma = 0;
    for (const PuntoDeMorris& k : p.oClaves) {
      // Only the interval's upper end matters here, as the scale starts at 0. Each panel gets its
      // own scales, unlike Sobol's shared one.
      fMu = std::max({fMu, k.fMuEstrella, k.oMuEstrella ? k.oMuEstrella->second : 0.0});
      fSigma = std::max(fSigma, k.fSigma);
    }
    const double fArriba = y + kCabezaDePanel;
    const double fAltoPanel = p.sNota.empty() ? kAltoMorris : kAltoDeNota;
    // The 8 % of headroom keeps the largest value off the edge: 0.5 gives a scale to 0.54. When
    // all values are 0 the scale ends at 1, so its span is never zero.
    l.x.push_back({0, fMu > 0 ? fMu * 1.08 : 1, kPanelIzquierda, kPanelIzquierda + kPanelAncho});
    // The pixel ends run from the panel's bottom to its top, so a larger sigma is drawn higher;
    // fPx1 is therefore the top edge used below.
    l.y.push_back({0, fSigma > 0 ? fSigma * 1.08 : 1, fArriba + fAltoPanel, fArriba});
    y = fArriba + fAltoPanel + (p.sNota.empty() ? kPieDePanel : 0);
  }
  l.fAlto = y + 10;
  return l;
}

std::string GraficoDeMorris(const std::vector<PanelDeMorris>& oPaneles, const std::string& sDebajo,
                            const Rotulo& oRotulo) {
  const LaminaDeMorris l = LaminaDe(oPaneles);
  Svg oSvg(kPanelIzquierda + kPanelAncho + kMargenDeRotulos + 10, l.fAlto);
  Cabeza(oSvg, Tr("Morris screening: {0}", Origen(oRotulo)), sDebajo);
  for (std::size_t p = 0; p < oPaneles.size(); ++p) {
    const PanelDeMorris& o = oPaneles[p];
    const Escala& x = l.x[p];
    const Escala& y = l.y[p];
    NombreDePanel(oSvg, kPanelIzquierda, y.fPx1 - kCabezaDePanel, o.sRespuesta, o.sDebajo);
    if (!o.sNota.empty()) {
      oSvg.Texto(kPanelIzquierda, y.fPx1 + 14, o.sNota, kLetra, Ancla::kInicio,
                 "font-style=\"italic\"");
      continue;
    }
    // Keys on the diagonal sigma = mu* act as much through interactions or
    // curvature as alone; it starts at the panel's corner, where both are 0.
    const double fDiagonal = std::min(x.fHasta, y.fHasta);
    // Ending at the smaller of the two limits keeps the line inside the panel: limits of 0.54 and
    // 0.2 end it at (0.2, 0.2).
    oSvg.Linea(x(x.fDesde), y(y.fDesde), x(fDiagonal), y(fDiagonal),
               std::string("stroke=\"") + kGris + "\" stroke-dasharray=\"3,3\"");
    for (const PuntoDeMorris& k : o.oClaves) Bigote(oSvg, x, y(k.fSigma), k.oMuEstrella);
    oSvg.AbrirGrupo(Relleno(kAzul));
    for (const PuntoDeMorris& k : o.oClaves)
      oSvg.Circulo(x(k.fMuEstrella), y(k.fSigma), kRadioDeMorris);
    oSvg.CerrarGrupo();
    // The places come back in the order of oClaves, so index i pairs each with its key.
    const std::vector<LugarDeRotulo> oLugares = RotulosDeMorris(o.oClaves, x, y);
    for (std::size_t i = 0; i < o.oClaves.size(); ++i) {
      const PuntoDeMorris& k = o.oClaves[i];
      const LugarDeRotulo& l = oLugares[i];
      if (l.bGuia) {
        // From the dot's edge to the nearest point of the label's box.
        const double xPunto = x(k.fMuEstrella);
        const double yPunto = y(k.fSigma);
        const std::array<double, 4> c = CajaDeRotulo(l, k.sClave);
        const double xCaja = std::clamp(xPunto, c[0], c[2]);
        const double yCaja = std::clamp(yPunto, c[1], c[3]);
        const double dx = xCaja - xPunto;
        const double dy = yCaja - yPunto;
        // The share of the way that lies under the dot: at distance 20 it is 4 / 20 = 0.2, so the
        // line starts 4 units out. At distance 2 the max makes it 1, which shrinks the line to a
        // point at the box and also avoids dividing by zero.
        const double f = kRadioDeMorris / std::max(std::hypot(dx, dy), kRadioDeMorris);
        oSvg.Linea(xPunto + f * dx, yPunto + f * dy, xCaja, yCaja,
                   std::string("stroke=\"") + kGris + "\" stroke-width=\"0.6\"");
      }
      oSvg.Texto(l.x, l.y, k.sClave, kLetraChica);
    }
    EjeX(oSvg, x, y.fPx0, Tr("mu* (mean |elementary effect| over the unit range)"), Unidad::kReal);
    EjeY(oSvg, y, x.fPx0, Tr("sigma"), Unidad::kReal);
  }
  return std::move(oSvg).Terminar();
}

}  // namespace quimeral::viz
