/*
 * Turns the last line on which each organism is alive into survival curves, and draws them as two
 * panels, the total above and the most populous species below, over one x range. ContarVivos
 * chooses the lines to sample and the species to show, then passes over the organisms, feeding one
 * Conteo for the total and one per species. The resulting Curvas hold what Grafico needs, which
 * takes its scales from LaminaDe and paints curves, marks, axes and legend in that order. A Conteo
 * is filled with Sumar first and read with Vivos afterwards.
 */
#include "viz/grafico.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include "common/traduccion.h"

#include "viz/ejes.h"
#include "viz/paleta.h"
#include "viz/svg.h"

namespace quimeral::viz {

namespace {

constexpr double kAlto = 300;
constexpr double kHuecoPaneles = 75;
constexpr double kAltoEspecies = 190;
constexpr double kRenglon = 20;
constexpr double kEntradaTexto = 34;  // a legend entry's text, right of its line
constexpr const char* kEstiloMarca =
    "stroke=\"#000000\" stroke-width=\"1.2\" stroke-dasharray=\"6 4\"";

constexpr const char* kEstiloTotal = "stroke=\"#000000\" stroke-width=\"2.5\"";
// Each species its own dashes over the ones before it, the first solid
// beneath them all: where curves coincide, each shows through the gaps of
// those above it.
constexpr std::array<const char*, kMaxEspecies> kRayas = {"",        "7 4", "3 3",  "10 3 2 3",
                                                          "1.5 2.5", "5 2", "12 5", "2 5"};

// i is the species' place in the drawing order, not its id, so curve and legend entry agree when
// given the same i. The first has no dashes and leaves the attribute out; past the end of kRayas
// the patterns start over.
std::string EstiloDeEspecie(std::size_t i) {
  std::string s = std::string("stroke=\"") + ColorDeSerie(i) + "\" stroke-width=\"2\"";
  if (*kRayas[i % kRayas.size()] != '\0') {
    s += std::string(" stroke-dasharray=\"") + kRayas[i % kRayas.size()] + "\"";
  }
  return s;
}

// The first species drawn before i whose curve is the same as i's, if any.
std::optional<std::size_t> IgualA(const Curvas& c, std::size_t i) {
  // Exact comparison is right here, as the values are whole counts held in doubles. The legend
  // uses the result to say that a curve is hidden behind, or shows through, another.
  for (std::size_t j = 0; j < i; ++j) {
    if (c.pfPorEspecie[j] == c.pfPorEspecie[i]) return j;
  }
  return std::nullopt;
}

// A vertical mark at line k with its label at the plot's top.
void Marcar(Svg& oSvg, const Lamina& l, std::uint64_t k, const std::string& sRotulo,
            const char* sEstilo) {
  const double px = l.x(static_cast<double>(k));
  oSvg.Linea(px, l.y.fPx0, px, l.y.fPx1, sEstilo);
  oSvg.Linea(px, l.yEspecies.fPx0, px, l.yEspecies.fPx1, sEstilo);
  // The label goes towards the middle of the plot, so that it does not run over the edge nearest
  // to the mark.
  const bool bALaDerecha = px < (l.x.fPx0 + l.x.fPx1) / 2;
  oSvg.Texto(bALaDerecha ? px + 5 : px - 5, l.y.fPx1 + kLetra + 4, sRotulo, kLetra,
             bALaDerecha ? Ancla::kInicio : Ancla::kFin);
}

std::string Desenlace(const Curvas& c) {
  if (c.oFinal) return Tr("nobody is alive from line {0}", *c.oFinal);
  if (c.oEstable) return Tr("{0} never die: steady from line {1}", c.iInmortales, *c.oEstable);
  return "";
}

}  // namespace

std::uint64_t UltimaLineaMostrada(std::uint64_t iNatural, std::optional<std::uint64_t> oTope) {
  // The margin past the natural end is a tenth of it, or kLineasDeMargen if that is larger.
  const std::uint64_t iMargen = std::max(kLineasDeMargen, iNatural / 10);
  // Compared by subtraction because iNatural + iMargen could wrap around. The result stays below
  // kNunca, and a cap can lower it further but not raise it.
  const std::uint64_t iUltima = iNatural > kNunca - 1 - iMargen ? kNunca - 1 : iNatural + iMargen;
  return oTope ? std::min(iUltima, *oTope) : iUltima;
}

std::vector<std::uint64_t> LineasMuestreadas(std::uint64_t iUltima) {
  const std::uint64_t iPaso = iUltima / kMuestras + 1;
  std::vector<std::uint64_t> r;
  for (std::uint64_t k = 0; k < iUltima; k += iPaso) r.push_back(k);
  r.push_back(iUltima);
  return r;
}

// Expects lines as LineasMuestreadas makes them: not empty, from 0, evenly spaced but for the last
// gap. Slot j of piHasta_ counts the organisms alive at exactly the first j samples, hence one
// slot more than there are lines.
Conteo::Conteo(const std::vector<std::uint64_t>& piLineas)
    : iPaso_(piLineas.size() > 1 ? piLineas[1] : 1),
      iUltima_(piLineas.back()),
      piHasta_(piLineas.size() + 1, 0) {}

void Conteo::Sumar(std::uint64_t iUltimaLinea) {
  const std::uint64_t i =
      iUltimaLinea >= iUltima_ ? piHasta_.size() - 1 : iUltimaLinea / iPaso_ + 1;
  ++piHasta_[i];
}

std::vector<double> Conteo::Vivos() const {
  std::vector<double> r(piHasta_.size() - 1);
  double fVivos = 0;
  for (std::size_t i = r.size(); i-- > 0;) {
    fVivos += static_cast<double>(piHasta_[i + 1]);
    r[i] = fVivos;
  }
  return r;
}

Curvas ContarVivos(const Mundo& oMundo, const Destinos& oDestinos,
                   std::optional<std::uint64_t> oTope) {
  Curvas c;
  c.oFinal = oDestinos.LineaFinal();
  c.oEstable = oDestinos.LineaEstable();
  c.iInmortales = oDestinos.Inmortales();
  // The line where nobody is left, or else the one from which the count is steady, or else 0.
  const std::uint64_t iNatural = c.oFinal.value_or(c.oEstable.value_or(0));
  const std::uint64_t iUltima = UltimaLineaMostrada(iNatural, oTope);
  // The cap is recorded just when it cuts the run before its natural end, which is when Grafico
  // may have to mark it.
  if (oTope && *oTope < iNatural) c.oTope = oTope;
  c.piLineas = LineasMuestreadas(iUltima);

  // The most populous species at start, most first (lower id on ties).
  std::vector<std::uint32_t> piPoblacion(oMundo.iNumEspecies, 0);
  for (const Destino& d : oDestinos.Todos()) {
    ++piPoblacion[static_cast<std::uint32_t>(oMundo.pOrganismos[d.iOrganismo].iEspecie)];
  }
  std::vector<std::int32_t> piOrden(oMundo.iNumEspecies);
  std::iota(piOrden.begin(), piOrden.end(), 0);
  // Species without organisms do not count, and sort behind those that have some, so none of them
  // is picked. Sorting stops after the places that are drawn.
  const std::size_t iCuantas = std::min<std::size_t>(
      kMaxEspecies, static_cast<std::size_t>(std::count_if(piPoblacion.begin(), piPoblacion.end(),
                                                           [](std::uint32_t n) { return n > 0; })));
  std::partial_sort(piOrden.begin(), piOrden.begin() + static_cast<std::ptrdiff_t>(iCuantas),
                    piOrden.end(), [&](std::int32_t a, std::int32_t b) {
                      const auto na = piPoblacion[static_cast<std::uint32_t>(a)];
                      const auto nb = piPoblacion[static_cast<std::uint32_t>(b)];
                      return na != nb ? na > nb : a < b;
                    });
  c.piEspecies.assign(piOrden.begin(), piOrden.begin() + static_cast<std::ptrdiff_t>(iCuantas));
  // From species id to its curve, -1 for those not drawn; they still count in the total.
  std::vector<int> piCasilla(oMundo.iNumEspecies, -1);
  for (std::size_t i = 0; i < iCuantas; ++i) {
    piCasilla[static_cast<std::uint32_t>(c.piEspecies[i])] = static_cast<int>(i);
  }

  Conteo oTotal(c.piLineas);
  std::vector<Conteo> oEspecies(iCuantas, Conteo(c.piLineas));
  for (const Destino& d : oDestinos.Todos()) {
    oTotal.Sumar(d.iUltimaLinea);
    const int i = piCasilla[static_cast<std::uint32_t>(oMundo.pOrganismos[d.iOrganismo].iEspecie)];
    if (i >= 0) oEspecies[static_cast<std::size_t>(i)].Sumar(d.iUltimaLinea);
  }
  c.pfTotal = oTotal.Vivos();
  for (const Conteo& e : oEspecies) c.pfPorEspecie.push_back(e.Vivos());
  return c;
}

Lamina LaminaDe(const Curvas& c) {
  // A curve does not rise, so its first value is its highest. The floor of 1 keeps the range above
  // zero when nobody is alive at the start.
  const double fMax =
      TopeRedondo(std::max(1.0, c.pfTotal.empty() ? 0.0 : c.pfTotal[0]), Unidad::kEntero, kAlto);
  double fMaxEspecie = 1;
  for (const std::vector<double>& e : c.pfPorEspecie) fMaxEspecie = std::max(fMaxEspecie, e[0]);
  fMaxEspecie = TopeRedondo(fMaxEspecie, Unidad::kEntero, kAltoEspecies);
  const double fArribaEspecies = kPanelArriba + kAlto + kHuecoPaneles;
  return {
      {0, static_cast<double>(c.piLineas.back()), kPanelIzquierda, kPanelIzquierda + kPanelAncho},
      {0, fMax, kPanelArriba + kAlto, kPanelArriba},
      {0, fMaxEspecie, fArribaEspecies + kAltoEspecies, fArribaEspecies}};
}

std::string Grafico(const Curvas& c, const Rotulo& oRotulo) {
  const Lamina l = LaminaDe(c);
  const double fXLeyenda = kPanelIzquierda + kPanelAncho + kPanelHuecoLeyenda;
  const std::string sTitulo =
      Tr("Organisms alive per line: {0}, seed {1}", Origen(oRotulo), oRotulo.iSemilla);
  std::string sSub =
      Tr("{0} alive at start; {1}", static_cast<std::uint64_t>(c.pfTotal[0]), Desenlace(c));
  // The second sampled line equals the step, so above 1 it tells that lines were skipped.
  if (c.piLineas.size() > 1 && c.piLineas[1] > 1) {
    sSub = Tr("{0} (one line in {1} drawn)", sSub, c.piLineas[1]);
  }
  // The legend texts are made before the Svg, because its width is fixed on construction and
  // depends on the longest of them.
  std::vector<std::string> sEspecies;
  for (std::size_t i = 0; i < c.piEspecies.size(); ++i) {
    const std::optional<std::size_t> oIgual = IgualA(c, i);
    const auto iAlEmpezar = static_cast<std::uint64_t>(c.pfPorEspecie[i][0]);
    sEspecies.push_back(oIgual ? Tr("species {0} ({1} at start; = species {2})", c.piEspecies[i],
                                    iAlEmpezar, c.piEspecies[*oIgual])
                               : Tr("species {0} ({1} at start)", c.piEspecies[i], iAlEmpezar));
  }
  // Wide enough for the legend's longest entry and for the title.
  double fAncho = std::max(fXLeyenda + kPanelAnchoLeyenda,
                           kPanelIzquierda + AnchoDeTexto(sTitulo, kLetraTitulo) + 20);
  for (const std::string& e : sEspecies) {
    fAncho = std::max(fAncho, fXLeyenda + kEntradaTexto + AnchoDeTexto(e) + 10);
  }
  Svg oSvg(fAncho, l.yEspecies.fPx0 + kPanelAbajo);
  oSvg.Texto(kPanelIzquierda, 28, sTitulo, kLetraTitulo, Ancla::kInicio, "font-weight=\"bold\"");
  oSvg.Texto(kPanelIzquierda, 50, sSub);

  // A single line (-n 0) holds across the whole axis.
  const double fFin = c.piLineas.size() == 1 ? 1.0 : static_cast<double>(c.piLineas.back());
  for (std::size_t i = 0; i < c.piEspecies.size(); ++i) {
    Escalones(oSvg, l.x, l.yEspecies, c.piLineas, c.pfPorEspecie[i], fFin, EstiloDeEspecie(i));
  }
  Escalones(oSvg, l.x, l.y, c.piLineas, c.pfTotal, fFin, kEstiloTotal);
  const std::uint64_t iUltima = c.piLineas.back();
  // One mark at most, and just inside the lines drawn: with an end at 80 and a cap at 50, the
  // first test fails and the grey mark at 50 says why the curve stops.
  if (c.oFinal && *c.oFinal <= iUltima) {
    Marcar(oSvg, l, *c.oFinal, Tr("ends: line {0}", *c.oFinal), kEstiloMarca);
  } else if (c.oEstable && *c.oEstable <= iUltima) {
    Marcar(oSvg, l, *c.oEstable, Tr("steady from line {0}", *c.oEstable), kEstiloMarca);
  } else if (c.oTope) {
    Marcar(oSvg, l, *c.oTope, Tr("run capped at line {0}", *c.oTope),
           "stroke=\"#999999\" stroke-width=\"1.2\"");
  }
  EjeX(oSvg, l.x, l.y.fPx0, Tr("survivors line (cycles run)"));
  EjeY(oSvg, l.y, l.x.fPx0, Tr("organisms alive"));
  EjeX(oSvg, l.x, l.yEspecies.fPx0, Tr("survivors line (cycles run)"));
  EjeY(oSvg, l.yEspecies, l.x.fPx0, Tr("alive, by species"));

  double y = kPanelArriba;
  // Both lambdas write at the shared y and move it down, so the order of calls is the order of
  // rows.
  const auto Titulo = [&](const std::string& sTexto) {
    oSvg.Texto(fXLeyenda, y + kLetra, sTexto, kLetra, Ancla::kInicio, "font-weight=\"bold\"");
    y += kRenglon + 4;
  };
  const auto Entrada = [&](const std::string& sEstilo, const std::string& sTexto) {
    oSvg.Linea(fXLeyenda, y + 8, fXLeyenda + 26, y + 8, sEstilo);
    oSvg.Texto(fXLeyenda + kEntradaTexto, y + 12, sTexto);
    y += kRenglon;
  };
  Titulo(Tr("Alive at start"));
  Entrada(kEstiloTotal, Tr("all organisms ({0})", static_cast<std::uint64_t>(c.pfTotal[0])));
  // Brings the species' entries level with their own panel.
  y = l.yEspecies.fPx1;
  if (!c.piEspecies.empty()) Titulo(Tr("Most populous species"));
  for (std::size_t i = 0; i < c.piEspecies.size(); ++i) Entrada(EstiloDeEspecie(i), sEspecies[i]);
  return std::move(oSvg).Terminar();
}

}  // namespace quimeral::viz
