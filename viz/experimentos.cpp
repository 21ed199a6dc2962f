/*
 * Draws the aggregate of an experiment over settings as SVG text, in one of three pictures: two
 * panels against one key, two heat maps over a pair of keys, or small survival curves beside a
 * response view. A LaminaDe overload first turns the data into scales and pixel positions; the
 * matching public function sizes an Svg from that layout and then writes into it. Elements are
 * painted in the order they are written, so bands and cell colours must come before the lines,
 * crosses and text that lie over them. No state outlives a call: the layout and the Svg are handed
 * from helper to helper, and Terminar ends the drawing.
 */
#include "viz/experimentos.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include "common/traduccion.h"

#include "viz/paleta.h"
#include "viz/svg.h"

namespace quimeral::viz {

namespace {

// Pixel sizes that the layouts add up. In the one-key picture the lower panel's top lies 58 + 260
// + 80 + 58 = 456 below kPanelArriba: a heading, the upper panel, the gap for its axis, and a
// second heading.
constexpr double kAltoFinal = 260;
constexpr double kHueco = 80;
constexpr double kAltoNunca = 180;
constexpr double kAltoMapa = 240;
constexpr double kAnchoBarra = 18;
constexpr char kGrisVacio[] = "#DDDDDD";
constexpr char kGrisFranja[] = "#F2F2F2";
constexpr char kOpacidadDeBanda[] = " fill-opacity=\"0.3\" stroke=\"none\"";
// Above each panel of one key: its heading, the counts, the refused strip.
constexpr double kCabecera = 58;
constexpr double kAltoFranja = 14;

// sMas lands right behind the closing quote of the fill attribute, so it must be empty or begin
// with a space, as kOpacidadDeBanda does.
std::string Relleno(const std::string& sColor, const char* sMas = "") {
  return "fill=\"" + sColor + "\"" + sMas;
}

// The title names the settings file itself.
void Titulo(Svg& oSvg, const std::string& sTitulo, const std::string& sDebajo) {
  oSvg.Texto(kPanelIzquierda, 28, sTitulo, kLetraTitulo, Ancla::kInicio, "font-weight=\"bold\"");
  oSvg.Texto(kPanelIzquierda, 50, sDebajo);
}

// Seeds are taken as consecutive from iSemilla, so the last one is the first plus the count less
// one: 10 seeds from 5 read as "seeds 5 to 14".
std::string Semillas(const Rotulo& r) {
  return r.iSemillas == 1 ? Tr("seed {0}", r.iSemilla)
                          : Tr("seeds {0} to {1} at every point", r.iSemilla,
                               r.iSemilla + static_cast<std::int64_t>(r.iSemillas) - 1);
}

// A closed polygon or an open line through the points.
void Camino(Svg& oSvg, const std::vector<std::pair<double, double>>& oPuntos, bool bCerrado,
            const std::string& sEstilo) {
  // Without points there is no first M to write, so the element is left out altogether.
  if (oPuntos.empty()) return;
  oSvg.Crudo("<path d=\"");
  for (std::size_t i = 0; i < oPuntos.size(); ++i) {
    oSvg.Crudo(i == 0 ? "M" : " L");
    oSvg.Numero(oPuntos[i].first);
    oSvg.Crudo(" ");
    oSvg.Numero(oPuntos[i].second);
  }
  if (bCerrado) oSvg.Crudo(" Z");
  oSvg.Crudo("\" ");
  oSvg.Crudo(sEstilo);
  oSvg.Crudo("/>\n");
}

// r is half the side of the square that the two diagonals cross, so the mark spans 2r each way
// around (x, y).
void Cruz(Svg& oSvg, double x, double y, double r) {
  const std::string s = std::string("stroke=\"") + kNegro + "\" stroke-width=\"1.5\"";
  oSvg.Linea(x - r, y - r, x + r, y + r, s);
  oSvg.Linea(x - r, y + r, x + r, y - r, s);
}

}  // namespace

// ---------------------------------------------------------------------------

LaminaDeUnaClave LaminaDe(const std::vector<PuntoDeExperimento>& oPuntos, bool bLogX) {
  // Refused points widen the key's range too, since they are crossed at their own x. The at(0)
  // throws on a point without values, which lets GraficoDeUnaClave index oValores[0] unchecked
  // afterwards.
  double fMenor = 0;
  double fMayor = 0;
  double fTecho = 0;
  bool bPrimero = true;
  for (const PuntoDeExperimento& p : oPuntos) {
    const double v = p.oValores.at(0);
    fMenor = bPrimero ? v : std::min(fMenor, v);
    fMayor = bPrimero ? v : std::max(fMayor, v);
    bPrimero = false;
    // The ceiling must hold the top of the band as well as the line, so the interval's upper end
    // counts where there is one and the mean stands in where there is none.
    if (p.oMedia) fTecho = std::max(fTecho, p.oAlto.value_or(*p.oMedia));
  }
  const double fArribaFinal = kPanelArriba + kCabecera;
  const double fArribaNunca = fArribaFinal + kAltoFinal + kHueco + kCabecera;
  // Vertical scales run from the panel's bottom pixel to its top one, because SVG's y grows
  // downwards. The upper panel gets 5 % of headroom (a highest value of 100 gives a top of 105),
  // and a top of 1 when no point has a positive mean, so that its range is not zero. Both strips
  // are centred 14 pixels above their panel and thus cover 21 to 7 pixels above it.
  return {EscalaDeClave(fMenor, fMayor, kPanelIzquierda, kPanelIzquierda + kPanelAncho, bLogX),
          {0, fTecho > 0 ? fTecho * 1.05 : 1, fArribaFinal + kAltoFinal, fArribaFinal},
          {0, 1, fArribaNunca + kAltoNunca, fArribaNunca},
          fArribaFinal - kAltoFranja / 2 - 7,
          fArribaNunca - kAltoFranja / 2 - 7};
}

namespace {

// Above a panel: what it shows, then how many runs each point's figure
// rests on (those of the points that do not crowd the one before), then
// the strip of the refused points, apart from the data.
void Cabecera(Svg& oSvg, const Escala& x, double fArriba, double fFranja, const std::string& sQue,
              const std::string& sCuantos,
              const std::vector<std::pair<double, std::uint64_t>>& oCuantos,
              const std::vector<double>& oRechazados) {
  // Heading, counts and strip share the 58 pixels over the panel: their baselines sit 46 and 29
  // pixels above its top, and the strip ends 7 above it.
  oSvg.Texto(x.fPx0, fArriba - kCabecera + 12, sQue, kLetra, Ancla::kInicio,
             "font-weight=\"bold\"");
  const double yCuantos = fArriba - kCabecera + 29;
  oSvg.Texto(x.fPx0 - 14, yCuantos, sCuantos, kLetraChica, Ancla::kFin);
  // Far to the left of any pixel, so that the first count is drawn wherever it falls.
  double fLibreDesde = -1e300;
  // Counts must come in ascending x, since one limit is carried from left to right. A label 12
  // wide centred at 100 frees the row from 110 on: the next, as wide, is dropped at 112 (it would
  // start at 106) and drawn at 117 (it starts at 111).
  for (const auto& [px, n] : oCuantos) {
    const std::string s = std::to_string(n);
    const double fMedio = AnchoDeTexto(s, kLetraChica) / 2;
    if (px - fMedio < fLibreDesde) continue;
    oSvg.Texto(px, yCuantos, s, kLetraChica, Ancla::kMedio);
    fLibreDesde = px + fMedio + 4;
  }
  // With nothing refused, neither the strip nor its label appears, and the space stays blank.
  if (oRechazados.empty()) return;
  oSvg.Rectangulo(x.fPx0, fFranja - kAltoFranja / 2, x.fPx1 - x.fPx0, kAltoFranja,
                  Relleno(kGrisFranja));
  oSvg.Texto(x.fPx0 - 12, fFranja + kLetraChica * 0.35, Tr("refused"), kLetraChica, Ancla::kFin);
  for (const double px : oRechazados) Cruz(oSvg, px, fFranja, 5);
}

// A legend's entry: a line with a dot as the series is drawn, or a swatch
// of a band as translucent as the band.
void EntradaDeLinea(Svg& oSvg, double x, double y, const char* sColor, const std::string& s) {
  oSvg.Linea(x, y + 8, x + 26, y + 8,
             std::string("stroke=\"") + sColor + "\" stroke-width=\"2.5\"");
  oSvg.AbrirGrupo(Relleno(sColor));
  oSvg.Circulo(x + 13, y + 8, 3.5);
  oSvg.CerrarGrupo();
  oSvg.Texto(x + 34, y + 12, s);
}
void EntradaDeBanda(Svg& oSvg, double x, double y, const char* sColor, const std::string& s) {
  oSvg.Rectangulo(x, y + 1, 26, 14, Relleno(sColor, kOpacidadDeBanda));
  oSvg.Texto(x + 34, y + 12, s);
}

}  // namespace

// Takes the layout first, sorts the points into series of pixel positions, then paints bands,
// lines, headings and axes, and the legend last. Points may come in any order.
std::string GraficoDeUnaClave(const std::string& sClave,
                              const std::vector<PuntoDeExperimento>& oPuntos, const Rotulo& oRotulo,
                              bool bLogX) {
  const LaminaDeUnaClave l = LaminaDe(oPuntos, bLogX);
  const double fXLeyenda = kPanelIzquierda + kPanelAncho + kPanelHuecoLeyenda;
  Svg oSvg(fXLeyenda + kPanelAnchoLeyenda, l.yNunca.fPx0 + kPanelAbajo);
  Titulo(oSvg, Tr("Experiment over {0}: {1}", sClave, Origen(oRotulo)),
         TrPlural("{0} point, {1}", "{0} points, {1}", oPuntos.size(), oPuntos.size(),
                  Semillas(oRotulo)));
  // Indices are sorted instead of the points, which stay untouched. The order by key value is what
  // the lines, the bands and the crowding test in Cabecera rely on; points of equal value keep
  // their input order.
  std::vector<std::size_t> oOrden(oPuntos.size());
  std::iota(oOrden.begin(), oOrden.end(), 0);
  std::stable_sort(oOrden.begin(), oOrden.end(), [&](std::size_t a, std::size_t b) {
    return oPuntos[a].oValores[0] < oPuntos[b].oValores[0];
  });
  // Bands first, lines over them; the band holds the mean where a point has
  // no interval (one run that ends).
  using Puntos = std::vector<std::pair<double, double>>;
  // The three series of the mean grow together, so they have equal length and the same x at each
  // index, as do the three of the never-end share. Banda pairs them on that footing.
  Puntos oAlto;
  Puntos oBajo;
  Puntos oMedia;
  Puntos oNunca;
  Puntos oNuncaAlto;
  Puntos oNuncaBajo;
  std::vector<std::pair<double, std::uint64_t>> oTerminan;
  std::vector<std::pair<double, std::uint64_t>> oCorridas;
  std::vector<double> oRechazados;
  for (const std::size_t i : oOrden) {
    const PuntoDeExperimento& p = oPuntos[i];
    const double x = l.x(p.oValores[0]);
    // A refused point has no figures, so it goes to the strip and nowhere else. The lines then
    // join its neighbours directly across the gap.
    if (!p.bCorrio) {
      oRechazados.push_back(x);
      continue;
    }
    oTerminan.emplace_back(x, p.iTerminan);
    oCorridas.emplace_back(x, p.iCorridas);
    // A point that ran may still have no mean. It is left out of the upper line but keeps its
    // count in the heading and its share in the lower panel.
    if (p.oMedia) {
      oMedia.emplace_back(x, l.yFinal(*p.oMedia));
      oAlto.emplace_back(x, l.yFinal(p.oAlto.value_or(*p.oMedia)));
      // A t interval can reach below zero, where the panel does not: with a mean of 3 and a lower
      // end of -2, the band is drawn down to 0 and does not spill under the axis.
      oBajo.emplace_back(x, l.yFinal(std::max(0.0, p.oBajo.value_or(*p.oMedia))));
    }
    oNunca.emplace_back(x, l.yNunca(p.fNunca));
    oNuncaAlto.emplace_back(x, l.yNunca(p.fNuncaAlto));
    oNuncaBajo.emplace_back(x, l.yNunca(p.fNuncaBajo));
  }
  const auto Banda = [&](std::vector<std::pair<double, double>> a,
                         const std::vector<std::pair<double, double>>& b, const char* sColor) {
    // The polygon goes along the upper edge from left to right and back along the lower one, hence
    // the reversed copy: a1 a2 a3 b3 b2 b1. Appending b in its own order would make the outline
    // cross itself. The first argument is taken by value because it is extended here.
    a.insert(a.end(), b.rbegin(), b.rend());
    Camino(oSvg, a, true, Relleno(sColor, kOpacidadDeBanda));
  };
  Banda(oAlto, oBajo, kCeleste);
  Banda(oNuncaAlto, oNuncaBajo, kNaranja);
  const auto Linea = [&](const std::vector<std::pair<double, double>>& a, const char* sColor) {
    Camino(oSvg, a, false,
           std::string("fill=\"none\" stroke=\"") + sColor + "\" stroke-width=\"2.5\"");
    // The group's fill is inherited by the dots, so the colour is written once per series.
    oSvg.AbrirGrupo(Relleno(sColor));
    for (const auto& [x, y] : a) oSvg.Circulo(x, y, 3.5);
    oSvg.CerrarGrupo();
  };
  Linea(oMedia, kAzul);
  Linea(oNunca, kBermellon);
  // The two headings show different counts: the mean rests on the runs that end, the share below
  // on those that went well. The refused strip is the same in both.
  Cabecera(oSvg, l.x, l.yFinal.fPx1, l.fFranjaFinal,
           Tr("ends_after of the runs that end: mean and 95% t interval"), Tr("n ending"),
           oTerminan, oRechazados);
  Cabecera(oSvg, l.x, l.yNunca.fPx1, l.fFranjaNunca,
           // xgettext:no-c-format
           Tr("share of runs that never end, with its Wilson 95% interval"), Tr("n runs"),
           oCorridas, oRechazados);
  EjeX(oSvg, l.x, l.yFinal.fPx0, sClave);
  EjeY(oSvg, l.yFinal, l.x.fPx0, Tr("ends_after of the runs that end"), Unidad::kReal);
  EjeX(oSvg, l.x, l.yNunca.fPx0, sClave);
  EjeY(oSvg, l.yNunca, l.x.fPx0, Tr("runs that never end"), Unidad::kPorcentaje);

  // Legend rows start level with the upper panel. The y += 20 inside a call moves to the next row
  // and passes the new position on.
  double y = l.yFinal.fPx1;
  oSvg.Texto(fXLeyenda, y + kLetra, Tr("Legend"), kLetra, Ancla::kInicio, "font-weight=\"bold\"");
  y += 24;
  EntradaDeLinea(oSvg, fXLeyenda, y, kAzul, Tr("mean ends_after of those ending"));
  EntradaDeBanda(oSvg, fXLeyenda, y += 20, kCeleste, Tr("its 95% t interval"));
  EntradaDeLinea(oSvg, fXLeyenda, y += 20, kBermellon, Tr("share never ending"));
  // xgettext:no-c-format
  EntradaDeBanda(oSvg, fXLeyenda, y += 20, kNaranja, Tr("its Wilson 95% interval"));
  y += 20;
  Cruz(oSvg, fXLeyenda + 13, y + 8, 5);
  oSvg.Texto(fXLeyenda + 34, y + 12, Tr("refused or out of memory"));
  // The Svg is given up here, so whatever the picture needs must be written before this.
  return std::move(oSvg).Terminar();
}

// ---------------------------------------------------------------------------

LaminaDeMapas LaminaDe(const Rejilla& r) {
  // Both maps share one column width and one row height, so a point lies at the same place in
  // each. An empty list of rows or columns counts as one, which keeps the divisions off zero.
  LaminaDeMapas l{};
  l.fX = kPanelIzquierda;
  l.fAnchoCelda = kPanelAncho / static_cast<double>(std::max<std::size_t>(r.oColumnas.size(), 1));
  l.fAltoCelda = kAltoMapa / static_cast<double>(std::max<std::size_t>(r.oFilas.size(), 1));
  l.fYFinal = kPanelArriba;
  l.fYNunca = kPanelArriba + kAltoMapa + kHueco;
  double fMayor = 0;
  for (const PuntoDeExperimento& p : r.oPuntos) {
    if (p.oMedia) fMayor = std::max(fMayor, *p.oMedia);
  }
  l.fMenor = 0;
  // The top of the scale must stay above fMenor, since Mapa divides by their difference: it is
  // rounded by TopeRedondo for a positive largest mean, and 1 when no mean is above zero.
  l.fMayor = fMayor > 0 ? TopeRedondo(fMayor, Unidad::kReal, kAltoMapa) : 1;
  return l;
}

namespace {

// What one heat map shows of a point: its value (none: a grey cell) and
// the two lines a cell prints of it where they fit.
struct Capa {
  std::string sTitulo;
  double fMenor, fMayor;
  bool bPorcentaje;
  // Plain function pointers, so the lambdas given for them cannot capture anything: what they
  // return must come from the point alone.
  std::optional<double> (*fValor)(const PuntoDeExperimento&);
  std::string (*sCuantos)(const PuntoDeExperimento&);
  std::uint64_t (*iSobre)(const PuntoDeExperimento&);  // the runs the value rests on
};

// Stripes over a cell whose value rests on fewer runs than its point made
// (n = 1 of 20 looks as sure as 20 of 20 in a solid colour).
constexpr char kRayado[] = "pocas";
// The pattern has to be in the document for Rayado's reference to its id to find it. A tile 6 wide
// holds a white stripe 3 wide at 0.6 opacity, turned by 45 degrees, so half the cell keeps its
// full colour. User space units keep the stripes the same width whatever the cell's size.
void DefinirRayado(Svg& oSvg) {
  oSvg.Crudo(std::string("<defs><pattern id=\"") + kRayado +
             "\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
             "patternTransform=\"rotate(45)\"><rect width=\"3\" height=\"6\" fill=\"#FFFFFF\" "
             "fill-opacity=\"0.6\"/></pattern></defs>\n");
}
std::string Rayado() { return std::string("fill=\"url(#") + kRayado + ")\""; }
// 15 of 20 is few, 20 of 20 is not. With iFilas at 0 the unsigned comparison is false for whatever
// n, so a point whose total is unknown gets no stripes.
bool EnPocas(const PuntoDeExperimento& p, std::uint64_t n) { return n < p.iFilas; }

// Dark cells take white text, light ones black.
const char* TintaSobre(double fParte) { return fParte < 0.45 ? "#FFFFFF" : kNegro; }

// Text is dropped, not shrunk, when it does not fit: the value needs 3 pixels free on either side
// and a cell 4 higher than the letter size. The count is added below it if there is height for
// both lines and its own width fits too.
void TextoDeCelda(Svg& oSvg, const LaminaDeMapas& l, double cx, double cy, double fParte,
                  const std::string& sValor, const std::string& sCuantos) {
  const bool bAncho = AnchoDeTexto(sValor, kLetraChica) + 6 <= l.fAnchoCelda;
  if (!bAncho || kLetraChica + 4 > l.fAltoCelda) return;
  const std::string sTinta = std::string("fill=\"") + TintaSobre(fParte) + "\"";
  const bool bDos = 2 * kLetraChica + 8 <= l.fAltoCelda &&
                    AnchoDeTexto(sCuantos, kLetraChica) + 6 <= l.fAnchoCelda;
  // With two lines the value's baseline sits just above the centre and the count goes beneath. A
  // single line is lowered by about a third of the letter size, since y is the baseline and not
  // the middle of the letters.
  const double y = bDos ? cy - 2 : cy + kLetraChica * 0.35;
  oSvg.Texto(cx, y, sValor, kLetraChica, Ancla::kMedio, sTinta);
  if (bDos) oSvg.Texto(cx, y + kLetraChica + 2, sCuantos, kLetraChica, Ancla::kMedio, sTinta);
}

// One heat map: a cell a point, coloured by its value's place in [fMenor,
// fMayor] and carrying it as text; grey where the point has no value,
// crossed where it did not run.
void Mapa(Svg& oSvg, const Rejilla& r, const LaminaDeMapas& l, double fY, const Capa& c) {
  oSvg.Texto(l.fX, fY - 8, c.sTitulo, kLetra, Ancla::kInicio, "font-weight=\"bold\"");
  // The same floor of 1 as in the layout, so the division and the remainder below are defined for
  // a grid without columns.
  const std::size_t iColumnas = std::max<std::size_t>(r.oColumnas.size(), 1);
  for (std::size_t i = 0; i < r.oPuntos.size(); ++i) {
    const PuntoDeExperimento& p = r.oPuntos[i];
    // Points come row by row: with 4 columns, point 6 falls in row 1, column 2.
    const std::size_t iFila = i / iColumnas;
    const std::size_t iColumna = i % iColumnas;
    const double x = l.fX + static_cast<double>(iColumna) * l.fAnchoCelda;
    const double y = fY + static_cast<double>(iFila) * l.fAltoCelda;
    const std::optional<double> o = c.fValor(p);
    // On a scale from 0 to 200 a mean of 50 gives 0.25. The 0 for a missing value colours nothing,
    // because the cell is then grey and carries no text.
    const double fParte = o ? (*o - c.fMenor) / (c.fMayor - c.fMenor) : 0;
    oSvg.Rectangulo(x, y, l.fAnchoCelda, l.fAltoCelda,
                    Relleno(o ? Hex(Viridis(fParte)) : kGrisVacio));
    // Drawn after the colour, which must show through, and before the text, which must stay
    // readable.
    if (o && EnPocas(p, c.iSobre(p))) oSvg.Rectangulo(x, y, l.fAnchoCelda, l.fAltoCelda, Rayado());
    const auto [cx, cy] = l.Centro(iFila, iColumna, fY);
    // The cross shrinks with the cell but stops growing at 16 pixels: its half side is at most 16
    // / 3, about 5.3.
    if (!p.bCorrio) Cruz(oSvg, cx, cy, std::min({l.fAnchoCelda, l.fAltoCelda, 16.0}) / 3);
    if (o) {
      TextoDeCelda(oSvg, l, cx, cy, fParte, c.bPorcentaje ? Porcentaje(*o) : TresCifras(*o),
                   c.sCuantos(p));
    }
  }
  // Row and column labels, as many as fit.
  const std::size_t iCadaFila =
      std::max<std::size_t>(1, static_cast<std::size_t>(16 / l.fAltoCelda) + 1);
  // Labels are thinned by row height: rows 10 pixels high give 16 / 10 = 1, plus 1, so every
  // second row is labelled; rows higher than 16 are labelled one by one.
  for (std::size_t f = 0; f < r.oFilas.size(); f += iCadaFila) {
    oSvg.Texto(l.fX - 6, l.Centro(f, 0, fY).second + 4, std::to_string(r.oFilas[f]), kLetraChica,
               Ancla::kFin);
  }
  // The same rule across, with 48 pixels a label: columns 30 wide get every second label, 60
  // pixels apart.
  const std::size_t iCadaColumna =
      std::max<std::size_t>(1, static_cast<std::size_t>(48 / l.fAnchoCelda) + 1);
  const double fAbajo = fY + kAltoMapa;
  for (std::size_t k = 0; k < r.oColumnas.size(); k += iCadaColumna) {
    oSvg.Texto(l.Centro(0, k, fY).first, fAbajo + 16, std::to_string(r.oColumnas[k]), kLetraChica,
               Ancla::kMedio);
  }
  oSvg.Texto(l.fX + kPanelAncho / 2, fAbajo + 34, r.sColumnas, kLetra, Ancla::kMedio);
  oSvg.TextoVertical(l.fX - 50, fY + kAltoMapa / 2, r.sFilas);
  // The colour bar, with the value axis the plots use.
  const double xBarra = l.fX + kPanelAncho + 20;
  constexpr int kTramos = 32;
  for (int i = 0; i < kTramos; ++i) {
    const double t = (i + 0.5) / kTramos;
    // Steps are stacked from the bottom up, each coloured at its middle (the lowest at 1/64). Each
    // is 240 / 32 + 0.5 = 8 pixels high, and the extra half pixel overlaps the step painted before
    // it, so no seam shows between them.
    oSvg.Rectangulo(xBarra, fY + kAltoMapa * (1 - static_cast<double>(i + 1) / kTramos),
                    kAnchoBarra, kAltoMapa / kTramos + 0.5, Relleno(Hex(Viridis(t))));
  }
  // Built from the same two limits that fParte uses, so a colour on the bar reads as the value it
  // has in the cells.
  const Escala oBarra{c.fMenor, c.fMayor, fY + kAltoMapa, fY};
  EjeY(oSvg, oBarra, xBarra + kAnchoBarra + 46, "",
       c.bPorcentaje ? Unidad::kPorcentaje : Unidad::kReal);
}

}  // namespace

// Both maps come from Mapa over one layout; what differs between them is the Capa: title, range,
// number format and the three functions that read a point.
std::string MapasDeDosClaves(const Rejilla& r, const Rotulo& oRotulo) {
  const LaminaDeMapas l = LaminaDe(r);
  // Map, gap, colour bar, room for the bar's axis, then the legend. fXLeyenda further down adds up
  // the same terms, so the two must change together.
  const double fAncho = kPanelIzquierda + kPanelAncho + 20 + kAnchoBarra + 60 + kPanelAnchoLeyenda;
  Svg oSvg(fAncho, l.fYNunca + kAltoMapa + kPanelAbajo);
  DefinirRayado(oSvg);
  Titulo(oSvg, Tr("Experiment over {0} and {1}: {2}", r.sFilas, r.sColumnas, Origen(oRotulo)),
         TrPlural("{0} point, {1}", "{0} points, {1}", r.oPuntos.size(), r.oPuntos.size(),
                  Semillas(oRotulo)));
  // Stripes here mean that some of the point's runs do not end or did not go well, as iSobre gives
  // the runs that end. A point where no run ends has no mean and stays grey.
  Mapa(oSvg, r, l, l.fYFinal,
       {Tr("colour: mean ends_after of the runs that end (cycles, scale from 0); n: runs that "
           "end"),
        l.fMenor, l.fMayor, false, [](const PuntoDeExperimento& p) { return p.oMedia; },
        [](const PuntoDeExperimento& p) { return "n=" + std::to_string(p.iTerminan); },
        [](const PuntoDeExperimento& p) { return p.iTerminan; }});
  Mapa(oSvg, r, l, l.fYNunca,
       {Tr("colour: share of runs that never end (never ending / runs)"), 0, 1, true,
        [](const PuntoDeExperimento& p) {
          // A refused point holds the default share of 0, which would be coloured as a real 0 %.
          // Giving no value makes its cell grey instead.
          return p.bCorrio ? std::optional<double>(p.fNunca) : std::nullopt;
        },
        [](const PuntoDeExperimento& p) {
          // With 20 runs of which 15 end the cell reads "5/20". The subtraction is unsigned and
          // relies on iTerminan counting a part of iCorridas.
          return std::to_string(p.iCorridas - p.iTerminan) + "/" + std::to_string(p.iCorridas);
        },
        [](const PuntoDeExperimento& p) { return p.iCorridas; }});
  const double fXLeyenda = l.fX + kPanelAncho + 20 + kAnchoBarra + 60;
  double y = kPanelArriba;
  oSvg.Texto(fXLeyenda, y + kLetra, Tr("Legend"), kLetra, Ancla::kInicio, "font-weight=\"bold\"");
  y += 24;
  oSvg.Rectangulo(fXLeyenda, y + 2, 26, 12, Relleno(kGrisVacio));
  oSvg.Texto(fXLeyenda + 34, y + 12, Tr("no run ends (or none ran)"));
  y += 20;
  Cruz(oSvg, fXLeyenda + 13, y + 8, 5);
  oSvg.Texto(fXLeyenda + 34, y + 12, Tr("refused or out of memory"));
  y += 20;
  // A sample cell built as Mapa builds one, colour first and stripes over it; 0.3 is just an
  // example colour.
  oSvg.Rectangulo(fXLeyenda, y + 2, 26, 12, Relleno(Hex(Viridis(0.3))));
  oSvg.Rectangulo(fXLeyenda, y + 2, 26, 12, Rayado());
  oSvg.Texto(fXLeyenda + 34, y + 12, Tr("striped: n below the point's runs"));
  y += 20;
  oSvg.Texto(fXLeyenda, y + 12, Tr("colours: viridis scale"));
  return std::move(oSvg).Terminar();
}

// ---------------------------------------------------------------------------

namespace {
constexpr std::size_t kColumnasDeCurvas = 4;
// What of the left-out points' list fits under the panels beside its words.
constexpr std::size_t kLargoDeTramos = 40;
// One panel and its gap take 190 + 60 = 250 pixels across and 120 + 80 = 200 down.
constexpr double kAnchoCurva = 190, kAltoCurva = 120, kHuecoX = 60, kHuecoY = 80;
constexpr double kLadoRespuesta = 320;  // the response view's square
constexpr double kMargenDePunto = 8;
}  // namespace

LaminaDeCurvas LaminaDe(const std::vector<CurvaDePunto>& oCurvas, const Respuesta* pRespuesta,
                        bool bLogX) {
  LaminaDeCurvas l;
  // One x range for all: the longest curve's. A curve's share holds after
  // its last line (no run of its point changes later), so it is drawn on.
  double fUltima = 1;
  for (const CurvaDePunto& c : oCurvas) {
    if (!c.piLineas.empty()) fUltima = std::max(fUltima, static_cast<double>(c.piLineas.back()));
  }
  // Panels fill rows of four: curve 5 lands in column 1 of row 1, 250 right of and 200 below the
  // first. Scale i in x and y belongs to oCurvas[i].
  for (std::size_t i = 0; i < oCurvas.size(); ++i) {
    const double x =
        kPanelIzquierda + static_cast<double>(i % kColumnasDeCurvas) * (kAnchoCurva + kHuecoX);
    const double y = kPanelArriba + 20 +
                     static_cast<double>(static_cast<std::size_t>(i / kColumnasDeCurvas)) *
                         (kAltoCurva + kHuecoY);
    l.x.push_back({0, fUltima, x, x + kAnchoCurva});
    l.y.push_back({0, 1, y + kAltoCurva, y});
  }
  // Leaves both response scales empty, and CurvasDePuntos takes that as the sign that there is no
  // view to make room for or to draw.
  if (pRespuesta == nullptr || pRespuesta->oPuntos.empty()) return l;
  double fMenorX = 0;
  double fMayorX = 0;
  double fMenorY = 0;
  double fMayorY = 0;
  for (std::size_t i = 0; i < pRespuesta->oPuntos.size(); ++i) {
    // Refused points count for the ranges as well, since they are crossed at their place. A point
    // with fewer than two values makes at() throw.
    const std::vector<std::int32_t>& v = pRespuesta->oPuntos[i].oValores;
    const double x = v.at(0);
    const double y = v.at(1);
    fMenorX = i == 0 ? x : std::min(fMenorX, x);
    fMayorX = i == 0 ? x : std::max(fMayorX, x);
    fMenorY = i == 0 ? y : std::min(fMenorY, y);
    fMayorY = i == 0 ? y : std::max(fMayorY, y);
  }
  // Inside the frame by a dot's width, so no dot sits on an axis.
  const double fIzquierda = kPanelIzquierda + kColumnasDeCurvas * (kAnchoCurva + kHuecoX) + 50;
  const double fArriba = kPanelArriba + 20;
  l.oRespuestaX = EscalaDeClave(fMenorX, fMayorX, fIzquierda + kMargenDePunto,
                                fIzquierda + kLadoRespuesta - kMargenDePunto, bLogX);
  // The log choice applies to the first key's axis; the second key's scale is asked for without
  // it.
  l.oRespuestaY = EscalaDeClave(fMenorY, fMayorY, fArriba + kLadoRespuesta - kMargenDePunto,
                                fArriba + kMargenDePunto, false);
  return l;
}

namespace {

// The response view: each point at its first two keys' values, coloured by
// the share of its runs that never end (crossed where it was refused).
void VistaDeRespuesta(Svg& oSvg, const LaminaDeCurvas& l, const Respuesta& r) {
  // Needs a layout with both response scales set, as they are read without a test.
  const Escala& x = *l.oRespuestaX;
  const Escala& y = *l.oRespuestaY;
  // Undoes the margin that LaminaDe took off the scales and so gets back the frame's own edges.
  const double fIzquierda = x.fPx0 - kMargenDePunto;
  const double fAbajo = y.fPx0 + kMargenDePunto;
  const double fArriba = y.fPx1 - kMargenDePunto;
  oSvg.Texto(fIzquierda, fArriba - 22, Tr("share of runs that never end (colour)"), kLetraChica,
             Ancla::kInicio, "font-weight=\"bold\"");
  oSvg.Texto(fIzquierda, fArriba - 8,
             r.iClaves > 2 ? Tr("over the first two of {0} keys", r.iClaves)
                           : Tr("at each point of the design"),
             kLetraChica);
  oSvg.AbrirGrupo("stroke=\"#333333\" stroke-width=\"0.6\"");
  for (const PuntoDeExperimento& p : r.oPuntos) {
    if (!p.bCorrio) continue;
    // Written by hand because each dot has its own fill, while the outline comes from the group
    // around them.
    oSvg.Crudo("<circle fill=\"" + Hex(Viridis(p.fNunca)) + "\" cx=\"");
    oSvg.Numero(x(p.oValores[0]));
    oSvg.Crudo("\" cy=\"");
    oSvg.Numero(y(p.oValores[1]));
    oSvg.Crudo("\" r=\"4.5\"/>\n");
  }
  oSvg.CerrarGrupo();
  // A second pass, so that crosses lie over the dots where points share their first two values, as
  // they can in a design of more than two keys.
  for (const PuntoDeExperimento& p : r.oPuntos) {
    if (!p.bCorrio) Cruz(oSvg, x(p.oValores[0]), y(p.oValores[1]), 4.5);
  }
  const Escala oMarcoX{x.fDesde, x.fHasta, x.fPx0, x.fPx1, x.bLog};
  // The frame's sides are drawn here at full length because the scales, and the axes made from
  // them, stop a dot's margin short of the corners.
  oSvg.Linea(fIzquierda, fAbajo, fIzquierda + kLadoRespuesta, fAbajo,
             "stroke=\"#000000\" stroke-width=\"1\"");
  EjeX(oSvg, oMarcoX, fAbajo, r.sX);
  oSvg.Linea(fIzquierda, fArriba, fIzquierda, fAbajo, "stroke=\"#000000\" stroke-width=\"1\"");
  EjeY(oSvg, y, fIzquierda, r.sY);
  // The colour bar, 0 to 100 %.
  const double xBarra = fIzquierda + kLadoRespuesta + 16;
  constexpr int kTramos = 32;
  for (int i = 0; i < kTramos; ++i) {
    const double t = (i + 0.5) / kTramos;
    oSvg.Rectangulo(xBarra, fArriba + kLadoRespuesta * (1 - static_cast<double>(i + 1) / kTramos),
                    kAnchoBarra, kLadoRespuesta / kTramos + 0.5, Relleno(Hex(Viridis(t))));
  }
  EjeY(oSvg, {0, 1, fAbajo, fArriba}, xBarra + kAnchoBarra + 46, "", Unidad::kPorcentaje);
  if (r.iOmitidos > 0) {
    oSvg.Texto(fIzquierda, fAbajo + 60,
               Tr("the first {0} points; {1} more not drawn (their figures are in the rows)",
                  r.oPuntos.size(), r.iOmitidos),
               kLetraChica);
  }
}

}  // namespace

// The first range is written whatever its length, and an empty list gives an empty text.
std::string TextoDeTramos(const std::vector<Tramo>& oTramos, std::size_t iLargo) {
  std::string s;
  for (const Tramo& t : oTramos) {
    std::string sTramo = std::to_string(t.iPrimero);
    if (t.iUltimo != t.iPrimero) {
      sTramo += '-';
      sTramo += std::to_string(t.iUltimo);
    }
    // The separator is not counted, so the result may run somewhat over. For 0-3, 7 and 9-12 with
    // iLargo 10, the last test is 6 + 4 > 10, false, and the full "0-3, 7, 9-12" of 12 characters
    // comes out; with 9 it ends as "0-3, 7, ...".
    if (!s.empty() && s.size() + sTramo.size() > iLargo) return s + ", ...";
    if (!s.empty()) s += ", ";
    s += sTramo;
  }
  return s;
}

std::string CurvasDePuntos(const std::vector<CurvaDePunto>& oCurvas,
                           const std::vector<Tramo>& oOmitidos, const Rotulo& oRotulo,
                           const Respuesta* pRespuesta, bool bLogX) {
  const LaminaDeCurvas l = LaminaDe(oCurvas, pRespuesta, bLogX);
  // Rounded up, so a part-filled row counts: 5 curves give (5 + 3) / 4 = 2 rows.
  const std::size_t iFilas = (oCurvas.size() + kColumnasDeCurvas - 1) / kColumnasDeCurvas;
  const double fAbajo =
      kPanelArriba + 20 +
      static_cast<double>(std::max<std::size_t>(iFilas, 1)) * (kAltoCurva + kHuecoY);
  double fAncho = kPanelIzquierda + kColumnasDeCurvas * (kAnchoCurva + kHuecoX);
  double fAlto = fAbajo + kPanelAbajo;
  // The response view may reach further down than the curves. The picture is widened for its
  // colour bar and made at least high enough for its frame, its axis and the note on points not
  // drawn.
  if (l.oRespuestaX) {
    fAncho = l.oRespuestaX->fPx1 + kMargenDePunto + 16 + kAnchoBarra + 60;
    fAlto = std::max(fAlto, l.oRespuestaY->fPx0 + kMargenDePunto + 60 + kPanelAbajo);
  }
  Svg oSvg(fAncho, fAlto);
  std::uint64_t iOmitidos = 0;
  // Ranges include both ends: 0-3 adds 4. The count is unsigned, so iUltimo must not lie before
  // iPrimero.
  for (const Tramo& t : oOmitidos) iOmitidos += t.iUltimo - t.iPrimero + 1;
  // Holds if oCurvas has just points that ran, as refused ones appear in neither list.
  const std::uint64_t iCorrieron = oCurvas.size() + iOmitidos;
  Titulo(oSvg, Tr("Survival at each point: {0}", Origen(oRotulo)),
         TrPlural("{0} point that ran, {1}; share of runs with someone alive after k cycles",
                  "{0} points that ran, {1}; share of runs with someone alive after k cycles",
                  iCorrieron, iCorrieron, Semillas(oRotulo)));
  for (std::size_t i = 0; i < oCurvas.size(); ++i) {
    const CurvaDePunto& c = oCurvas[i];
    oSvg.Texto(l.x[i].fPx0, l.y[i].fPx1 - 22, Tr("point {0}", c.iPunto), kLetraChica,
               Ancla::kInicio, "font-weight=\"bold\"");
    // Key values longer than 32 characters are cut to 30 plus dots, so that they do not run into
    // the next panel.
    oSvg.Texto(l.x[i].fPx0, l.y[i].fPx1 - 8,
               c.sValores.size() > 32 ? c.sValores.substr(0, 30) + "..." : c.sValores, kLetraChica);
    // A point without sampled lines still gets its title and axes. The others are drawn up to the
    // shared end of the axis, past their own last line if need be.
    if (!c.piLineas.empty()) {
      Escalones(oSvg, l.x[i], l.y[i], c.piLineas, c.pfVivos, l.x[i].fHasta,
                std::string("stroke=\"") + kAzul + "\" stroke-width=\"2\"");
    }
    EjeX(oSvg, l.x[i], l.y[i].fPx0, Tr("cycles run (k)"));
    EjeY(oSvg, l.y[i], l.x[i].fPx0, "", Unidad::kPorcentaje);
  }
  // The plural form follows the number of points that ran, the noun's own count in the sentence,
  // and not the number left out.
  if (iOmitidos > 0) {
    oSvg.Texto(kPanelIzquierda, fAbajo + 20,
               TrPlural("{0} of {1} point not drawn ({2}): pick which, at most {3}, with "
                        "--plot-points LIST",
                        "{0} of {1} points not drawn ({2}): pick which, at most {3}, with "
                        "--plot-points LIST",
                        iCorrieron, iOmitidos, iCorrieron, TextoDeTramos(oOmitidos, kLargoDeTramos),
                        kMaxCurvas));
  }
  // pRespuesta can be dereferenced here: LaminaDe fills oRespuestaX just when it was given a
  // response with points.
  if (l.oRespuestaX) VistaDeRespuesta(oSvg, l, *pRespuesta);
  return std::move(oSvg).Terminar();
}

}  // namespace quimeral::viz
