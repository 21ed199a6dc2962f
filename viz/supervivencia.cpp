#include "viz/supervivencia.h"

#include <algorithm>
#include "common/traduccion.h"

#include "sim/destinos.h"
#include "viz/ejes.h"
#include "viz/grafico.h"
#include "viz/paleta.h"
#include "viz/svg.h"

namespace quimeral::viz {

namespace {

constexpr double kAltoVivos = 300;
constexpr double kHueco = 75;
constexpr double kAltoBarras = 160;

// A round width for the bars, so that at most kMaxBarras cover 0..iMayor.
std::uint64_t AnchoDeBarra(std::uint64_t iMayor) {
  std::uint64_t iAncho = 1;
  // Tries 1, 2, 5, 10, 20, 50 and so on, and takes the first that fits. The last bar's index is
  // iMayor / iAncho, so keeping it below kMaxBarras leaves at most 40 bars: 39 gets width 1, 40
  // gets 2, and 1000 gets 50 (index 20, so 21 bars).
  for (std::uint64_t iPotencia = 1;; iPotencia *= 10) {
    for (const std::uint64_t f : {1, 2, 5}) {
      iAncho = f * iPotencia;
      if (iMayor / iAncho < kMaxBarras) return iAncho;
    }
  }
}

const std::string kEstiloVivos = std::string("stroke=\"") + kAzul + "\" stroke-width=\"2.5\"";
const std::string kEstiloEternos =
    std::string("stroke=\"") + kBermellon + "\" stroke-width=\"6\" stroke-dasharray=\"9 5\"";

// How many worlds, of which seeds, and how many never end; a shard that
// holds no seed of its sweep says so.
std::string Subtitulo(const Supervivencia& s, const Rotulo& oRotulo, double fEternos) {
  if (s.iMundos == 0) return Tr("no worlds: this share of the sweep holds none of its seeds");
  const std::string sSemillas =
      oRotulo.iSemillas == 1
          ? Tr("seed {0}", oRotulo.iSemilla)
          : Tr("seeds {0} to {1}", oRotulo.iSemilla,
               oRotulo.iSemilla + static_cast<std::int64_t>(oRotulo.iSemillas) - 1);
  return TrPlural("{0} world ({1}); {2} never end ({3})", "{0} worlds ({1}); {2} never end ({3})",
                  s.iMundos, s.iMundos, sSemillas, s.iEternos, Porcentaje(fEternos));
}

}  // namespace

// Needs the longest finite end before anything else, because both the sampled lines and the bar
// width depend on it; that is why the ends are walked three times. kNunca is kept out of that
// maximum, or it would stretch the axis to its own value.
Supervivencia Sobrevivir(std::span<const std::uint64_t> piFinales) {
  Supervivencia s;
  s.iMundos = piFinales.size();
  std::uint64_t iMayor = 0;
  for (const std::uint64_t e : piFinales) {
    if (e == kNunca) {
      ++s.iEternos;
    } else {
      iMayor = std::max(iMayor, e);
    }
  }
  s.piLineas = LineasMuestreadas(UltimaLineaMostrada(iMayor, std::nullopt));
  Conteo oConteo(s.piLineas);
  // A world that ends after E cycles has someone on lines 0 to E - 1.
  for (const std::uint64_t e : piFinales) {
    if (e == kNunca) {
      oConteo.Sumar(kNunca);
    } else if (e > 0) {
      oConteo.Sumar(e - 1);
    }
  }
  s.pfVivos = oConteo.Vivos();
  // The divisor is at least 1, so an empty sweep gives shares of 0 instead of dividing by zero.
  for (double& f : s.pfVivos) f /= static_cast<double>(std::max<std::uint64_t>(s.iMundos, 1));
  s.iAnchoBarra = AnchoDeBarra(iMayor);
  // The + 1 makes room for iMayor itself: a longest end of 100 with width 5 needs bars 0 to 20.
  // With no finite end there is a single bar of 0.
  s.piBarras.assign(iMayor / s.iAnchoBarra + 1, 0);
  for (const std::uint64_t e : piFinales) {
    if (e != kNunca) ++s.piBarras[e / s.iAnchoBarra];
  }
  return s;
}

// The y scales map 0 to the larger pixel value, since SVG's y grows downwards. piLineas must hold
// at least one line, as back() on an empty vector is undefined. The tallest bar counts as at least
// 1, so the axis keeps a range when no world ends.
LaminaDeBarrido LaminaDe(const Supervivencia& s) {
  const std::uint64_t iMasAlta =
      s.piBarras.empty()
          ? 1
          : std::max<std::uint64_t>(1, *std::max_element(s.piBarras.begin(), s.piBarras.end()));
  const double fArribaBarras = kPanelArriba + kAltoVivos + kHueco;
  return {
      {0, static_cast<double>(s.piLineas.back()), kPanelIzquierda, kPanelIzquierda + kPanelAncho},
      {0, 1, kPanelArriba + kAltoVivos, kPanelArriba},
      {0, TopeRedondo(static_cast<double>(iMasAlta), Unidad::kEntero, kAltoBarras),
       fArribaBarras + kAltoBarras, fArribaBarras}};
}

std::string GraficoDeBarrido(const Supervivencia& s, const Rotulo& oRotulo) {
  const LaminaDeBarrido l = LaminaDe(s);
  const double fXLeyenda = kPanelIzquierda + kPanelAncho + kPanelHuecoLeyenda;
  const std::string sTitulo = Tr("Survival across worlds: {0}", Origen(oRotulo));
  const double fEternos =
      static_cast<double>(s.iEternos) / static_cast<double>(std::max<std::uint64_t>(s.iMundos, 1));
  const std::string sSubtitulo = Subtitulo(s, oRotulo, fEternos);
  // Wide enough for the title and the line under it, however long.
  const double fAncho = std::max({fXLeyenda + kPanelAnchoLeyenda,
                                  kPanelIzquierda + AnchoDeTexto(sTitulo, kLetraTitulo) + 20,
                                  kPanelIzquierda + AnchoDeTexto(sSubtitulo) + 20});
  Svg oSvg(fAncho, l.yBarras.fPx0 + kPanelAbajo);
  oSvg.Texto(kPanelIzquierda, 28, sTitulo, kLetraTitulo, Ancla::kInicio, "font-weight=\"bold\"");
  oSvg.Texto(kPanelIzquierda, 50, sSubtitulo);

  // The share that never ends is the floor the curve cannot go below,
  // drawn wider beneath it so that where they meet (at 100%, or at the
  // floor) its dashes still show either side of the curve.
  if (s.iMundos > 0) {
    const double yEternos = l.yVivos(fEternos);
    oSvg.Linea(l.x.fPx0, yEternos, l.x.fPx1, yEternos, kEstiloEternos);
    Escalones(oSvg, l.x, l.yVivos, s.piLineas, s.pfVivos, static_cast<double>(s.piLineas.back()),
              kEstiloVivos);
  } else {
    oSvg.Texto((l.x.fPx0 + l.x.fPx1) / 2, (l.yVivos.fPx0 + l.yVivos.fPx1) / 2,
               Tr("no worlds to plot"), kLetraTitulo, Ancla::kMedio);
  }
  EjeX(oSvg, l.x, l.yVivos.fPx0, Tr("cycles run (k)"));
  EjeY(oSvg, l.yVivos, l.x.fPx0, Tr("worlds with someone alive"), Unidad::kPorcentaje);

  oSvg.AbrirGrupo(std::string("fill=\"") + kVerdeAzulado +
                  "\" stroke=\"#FFFFFF\" stroke-width=\"0.5\"");
  // A bar stands over the values it counts, each value v taking v - 1/2 to
  // v + 1/2: a bar of 11 ends at 11.5, not at 12.
  for (std::size_t i = 0; i < s.piBarras.size(); ++i) {
    if (s.piBarras[i] == 0) continue;
    const double x0 = std::max(l.x(static_cast<double>(i * s.iAnchoBarra) - 0.5), l.x.fPx0);
    const double x1 = std::min(l.x(static_cast<double>((i + 1) * s.iAnchoBarra) - 0.5), l.x.fPx1);
    const double y = l.yBarras(static_cast<double>(s.piBarras[i]));
    oSvg.Rectangulo(x0, y, x1 - x0, l.yBarras.fPx0 - y, "");
  }
  oSvg.CerrarGrupo();
  EjeX(oSvg, l.x, l.yBarras.fPx0,
       s.iAnchoBarra == 1 ? Tr("ends_after (cycles until nobody is alive), a bar on each value")
                          : Tr("ends_after, a bar for every {0} values (0 to {1}, {0} to {2}, ...)",
                               s.iAnchoBarra, s.iAnchoBarra - 1, 2 * s.iAnchoBarra - 1));
  EjeY(oSvg, l.yBarras, l.x.fPx0, Tr("worlds"));

  double y = kPanelArriba;
  oSvg.Texto(fXLeyenda, y + kLetra, Tr("Legend"), kLetra, Ancla::kInicio, "font-weight=\"bold\"");
  y += 24;
  const auto Entrada = [&](const std::string& sEstilo, const std::string& sTexto) {
    oSvg.Linea(fXLeyenda, y + 8, fXLeyenda + 26, y + 8, sEstilo);
    oSvg.Texto(fXLeyenda + 34, y + 12, sTexto);
    y += 20;
  };
  Entrada(kEstiloVivos, Tr("share with someone alive"));
  Entrada(kEstiloEternos,
          s.iMundos > 0 ? Tr("never end: {0}", Porcentaje(fEternos)) : Tr("never end"));
  oSvg.Rectangulo(fXLeyenda, y + 2, 26, 12, std::string("fill=\"") + kVerdeAzulado + "\"");
  oSvg.Texto(fXLeyenda + 34, y + 12, Tr("worlds ending (below)"));
  return std::move(oSvg).Terminar();
}

}  // namespace quimeral::viz
