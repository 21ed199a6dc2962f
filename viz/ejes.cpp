#include "viz/ejes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include "common/traduccion.h"

namespace quimeral::viz {

namespace {

constexpr double kLargoMarca = 5;
constexpr const char* kEstiloEje = "stroke=\"#000000\" stroke-width=\"1\"";
// About this many ticks on an axis; the room kept between two labels.
constexpr int kMarcasDeseadas = 6;
constexpr double kHuecoEntreRotulos = 10;

// A round step: iMantisa (1, 2 or 5) times ten to the iExponente.
struct Paso {
  int iMantisa, iExponente;
  double Valor() const { return iMantisa * std::pow(10.0, iExponente); }
  // The i-th multiple, worked out so that 3 * 0.2 is 0.6 and not a hair off.
  double Multiplo(std::int64_t i) const {
    // Powers of ten from 1 up are exact where 0.1 is not, so a negative exponent divides: 3 * 2 /
    // 10 rather than 3 * 0.2.
    const double f = static_cast<double>(i) * iMantisa;
    return iExponente >= 0 ? f * std::pow(10.0, iExponente) : f / std::pow(10.0, -iExponente);
  }
  // Runs 1, 2, 5, 10, 20 and so on; after 5 the mantissa returns to 1 and the exponent goes up.
  Paso Siguiente() const {
    if (iMantisa == 1) return {2, iExponente};
    if (iMantisa == 2) return {5, iExponente};
    return {1, iExponente + 1};
  }
};

// The smallest round step at least f.
Paso PasoDesde(double f) {
  // f must be above 0 for the logarithm. For 16.7 the start is 10, which is too small, and the
  // next step, 20, is taken. The tolerance in the loop keeps a step that equals f but for rounding
  // from being passed over.
  Paso p{1, static_cast<int>(std::floor(std::log10(f)))};
  while (p.Valor() < f * (1 - 1e-9)) p = p.Siguiente();
  return p;
}

std::string ConDecimales(double f, int iDecimales, const char* sSufijo) {
  char c[48];
  std::snprintf(c, sizeof c, "%.*f%s", iDecimales, f, sSufijo);
  // A value that rounds to zero from below is still zero.
  std::string s = c;
  const std::string_view sCifras(s.data(), s.size() - std::strlen(sSufijo));
  // "-0.00" has no character outside "-0." and loses its sign; "-0.05" keeps it. The suffix is
  // left out of the check, and the view is not used after the erase.
  if (s[0] == '-' && sCifras.find_first_not_of("-0.") == std::string_view::npos) s.erase(0, 1);
  return s;
}

// The label of v on an axis reaching fMayor (in absolute value) at step p.
std::string Rotular(double v, const Paso& p, Unidad eUnidad, double fMayor) {
  if (eUnidad == Unidad::kPorcentaje) {
    // Two decimals fewer than the step itself needs, since the value is multiplied by 100: a step
    // of 0.05 gives "5%", one of 0.005 gives "0.5%".
    return ConDecimales(v * 100, std::max(0, -(p.iExponente + 2)), "%");
  }
  struct Sufijo {
    double fEscala;
    int iPotencia;
    const char* s;
  };
  for (const Sufijo& x : {Sufijo{1e12, 12, "T"}, {1e9, 9, "G"}, {1e6, 6, "M"}, {1e3, 3, "k"}}) {
    // A suffix only while it keeps labels short: at most three figures
    // before it and one decimal after.
    const int iDecimales = std::max(0, x.iPotencia - p.iExponente);
    // Below ten thousand figures read best whole.
    const double fDesdeCuando = x.iPotencia == 3 ? 10 * x.fEscala : x.fEscala;
    // On an axis to 25000 at step 5000, "k" applies with no decimals and 5000 reads "5k". On one
    // to 8000 it does not, and the label is "5000".
    if (fMayor >= fDesdeCuando && fMayor < 1000 * x.fEscala && iDecimales <= 1) {
      return v == 0 ? "0" : ConDecimales(v / x.fEscala, iDecimales, x.s);
    }
  }
  return ConDecimales(v, std::max(0, -p.iExponente), "");
}

std::vector<Marca> MarcasAPaso(double fDesde, double fHasta, const Paso& p, Unidad eUnidad) {
  std::vector<Marca> r;
  const double fPaso = p.Valor();
  const double fMayor = std::max(std::fabs(fDesde), std::fabs(fHasta));
  // Ticks are counted as whole multiples of the step, so errors do not add up along the axis. The
  // 1e-9 saves a tick at either end: 0.6 / 0.2 comes out just under 3 and would otherwise be
  // floored to 2.
  const auto iPrimera = static_cast<std::int64_t>(std::ceil(fDesde / fPaso - 1e-9));
  const auto iUltima = static_cast<std::int64_t>(std::floor(fHasta / fPaso + 1e-9));
  for (std::int64_t i = iPrimera; i <= iUltima; ++i) {
    const double v = p.Multiplo(i);
    r.push_back({v, Rotular(v, p, eUnidad, fMayor)});
  }
  return r;
}

bool Caben(const std::vector<Marca>& r, double fPasoEnPixeles, bool bHorizontal) {
  // Going up an axis, labels need a line's height between them whatever their width.
  if (!bHorizontal) return fPasoEnPixeles >= kLetra + 3;
  double fAncho = 0;
  for (const Marca& m : r) fAncho = std::max(fAncho, AnchoDeTexto(m.sRotulo));
  return fPasoEnPixeles >= fAncho + kHuecoEntreRotulos;
}

}  // namespace

std::string TresCifras(double f) {
  char c[32];
  const double a = std::fabs(f);
  std::snprintf(c, sizeof c, "%.*f", a < 10 ? 2 : a < 100 ? 1 : 0, f);
  return c;
}

std::string Porcentaje(double f) {
  char c[16];
  std::snprintf(c, sizeof c, f * 100 < 10 && f > 0 ? "%.1f%%" : "%.0f%%", f * 100);
  return c;
}

double AnchoDeTexto(std::string_view s, double fLetra) {
  // Letters of a sans-serif face are about 0.6 of their size wide.
  return static_cast<double>(s.size()) * fLetra * 0.6;
}

std::vector<Marca> Marcas(double fDesde, double fHasta, Unidad eUnidad, double fPixeles,
                          bool bHorizontal) {
  // Written as a negation so that a NaN bound also ends here, with a single tick, instead of
  // reaching the logarithm.
  if (!(fHasta > fDesde)) {
    const double v = eUnidad == Unidad::kEntero ? std::round(fDesde) : fDesde;
    const Paso p = eUnidad == Unidad::kEntero ? Paso{1, 0} : Paso{1, -2};
    return {{v, Rotular(v, p, eUnidad, std::fabs(v))}};
  }
  const double fAncho = fHasta - fDesde;
  // The floor of 1 for kEntero keeps the exponent at 0 or more, so every tick is a whole number.
  Paso p = PasoDesde(std::max(fAncho / kMarcasDeseadas, eUnidad == Unidad::kEntero ? 1.0 : 0.0));
  for (;;) {
    std::vector<Marca> r = MarcasAPaso(fDesde, fHasta, p, eUnidad);
    const double fPasoEnPixeles = p.Valor() / fAncho * fPixeles;
    // This also ends the loop: a growing step leaves at last one tick or none, which is returned
    // whether or not it fits.
    if (r.size() <= 1 || Caben(r, fPasoEnPixeles, bHorizontal)) return r;
    p = p.Siguiente();
  }
}

Escala EscalaDeClave(double fDesde, double fHasta, double fPx0, double fPx1, bool bLog) {
  const bool bPositivos = fDesde > 0;
  return {fDesde, fHasta, fPx0, fPx1,
          bPositivos && (bLog || fHasta / fDesde >= kRazonParaLog * (1 - 1e-12))};
}

namespace {

// A log axis from fDesde to fHasta: the powers of ten inside it and the
// pixels a decade takes.
struct EjeLog {
  double fDesde, fHasta, fPorDecada;
  int iPrimera, iUltima;
  bool bHorizontal;

  std::string Rotulo(double v) const {
    return Rotular(v, Paso{1, std::min(0, static_cast<int>(std::floor(std::log10(v) + 1e-9)))},
                   Unidad::kReal, fHasta);
  }
  bool Dentro(double v) const { return v >= fDesde * (1 - 1e-9) && v <= fHasta * (1 + 1e-9); }
  // Each of oMantisas times each power, those inside.
  std::vector<Marca> Multiplos(std::initializer_list<int> oMantisas, bool bRotulados) const {
    std::vector<Marca> r;
    for (int k = iPrimera - 1; k <= iUltima; ++k) {
      for (const int m : oMantisas) {
        const double v = m * std::pow(10.0, k);
        if (Dentro(v)) r.push_back({v, bRotulados ? Rotulo(v) : std::string()});
      }
    }
    return r;
  }
  // Every iCada-th power, the fewest that keep labels apart; when each
  // power is labelled, unlabelled ticks at 2 to 9 times each, if roomy.
  std::vector<Marca> Potencias() const {
    std::vector<Marca> r;
    for (int iCada = 1;; ++iCada) {
      r.clear();
      for (int k = iPrimera; k <= iUltima; k += iCada) {
        const double v = std::pow(10.0, k);
        r.push_back({v, Rotulo(v)});
      }
      if (r.size() <= 2 || Caben(r, fPorDecada * iCada, bHorizontal)) break;
    }
    if (r.size() > 1 && r[1].fValor / r[0].fValor < 11 && fPorDecada >= 40) {
      std::vector<Marca> oMenores = Multiplos({2, 3, 4, 5, 6, 7, 8, 9}, false);
      r.insert(r.end(), oMenores.begin(), oMenores.end());
      std::sort(r.begin(), r.end(),
                [](const Marca& a, const Marca& b) { return a.fValor < b.fValor; });
    }
    return r;
  }
};

}  // namespace

std::vector<Marca> MarcasLog(double fDesde, double fHasta, double fPixeles, bool bHorizontal) {
  const double fDecadas = std::log10(fHasta) - std::log10(fDesde);
  const EjeLog e{fDesde,
                 fHasta,
                 fDecadas > 0 ? fPixeles / fDecadas : fPixeles,
                 static_cast<int>(std::ceil(std::log10(fDesde) - 1e-9)),
                 static_cast<int>(std::floor(std::log10(fHasta) + 1e-9)),
                 bHorizontal};
  // Few powers inside: 1, 2 and 5 times them, when their labels fit (the
  // closest two, 1 and 2, are log10(2) of a decade apart).
  if (e.iUltima - e.iPrimera < 2) {
    std::vector<Marca> r = e.Multiplos({1, 2, 5}, true);
    if (r.size() >= 2 && Caben(r, e.fPorDecada * std::log10(2.0), bHorizontal)) return r;
  }
  if (e.iUltima - e.iPrimera >= 1) return e.Potencias();
  // No two round values inside, or none that fit: the ends themselves.
  if (!(fHasta > fDesde)) return {{fDesde, e.Rotulo(fDesde)}};
  return {{fDesde, e.Rotulo(fDesde)}, {fHasta, e.Rotulo(fHasta)}};
}

double TopeRedondo(double f, Unidad eUnidad, double fPixeles) {
  const std::vector<Marca> r = Marcas(0, f, eUnidad, fPixeles, false);
  // With fewer than two ticks there is no step to add, and a last tick on f needs none; both
  // return f. For 19 at step 5 the last tick is 15, so the axis ends at 20.
  if (r.size() < 2 || r.back().fValor >= f) return f;
  const double fPaso = r[1].fValor - r[0].fValor;
  return r.back().fValor + fPaso;
}

namespace {
// The ticks of the axis along e: a log axis's own, else round steps.
std::vector<Marca> MarcasDe(const Escala& e, Unidad eUnidad, double fDesplazamiento,
                            bool bHorizontal) {
  const double fPixeles = std::fabs(e.fPx1 - e.fPx0);
  if (e.bLog) return MarcasLog(e.fDesde, e.fHasta, fPixeles, bHorizontal);
  return Marcas(e.fDesde + fDesplazamiento, e.fHasta + fDesplazamiento, eUnidad, fPixeles,
                bHorizontal);
}
// An unlabelled tick (between a log axis's powers) is half as long.
double Largo(const Marca& m) { return m.sRotulo.empty() ? kLargoMarca / 2 : kLargoMarca; }
// The name of the axis, which says when it is a log one.
std::string Nombre(const Escala& e, std::string_view sNombre) {
  std::string s(sNombre);
  if (e.bLog && !s.empty()) s = Tr("{0} (log scale)", s);
  return s;
}
double AnchoDeRotulos(const std::vector<Marca>& r) {
  double f = 0;
  for (const Marca& m : r) f = std::max(f, AnchoDeTexto(m.sRotulo));
  return f;
}
}  // namespace

void EjeX(Svg& oSvg, const Escala& x, double fY, std::string_view sNombre, Unidad eUnidad,
          double fDesplazamiento) {
  oSvg.Linea(x.fPx0, fY, x.fPx1, fY, kEstiloEje);
  for (const Marca& m : MarcasDe(x, eUnidad, fDesplazamiento, true)) {
    const double px = x(m.fValor - fDesplazamiento);
    oSvg.Linea(px, fY, px, fY + Largo(m), kEstiloEje);
    if (m.sRotulo.empty()) continue;
    oSvg.Texto(px, fY + kLargoMarca + kLetra + 1, m.sRotulo, kLetra, Ancla::kMedio);
  }
  oSvg.Texto((x.fPx0 + x.fPx1) / 2, fY + kLargoMarca + 2 * kLetra + 8, Nombre(x, sNombre), kLetra,
             Ancla::kMedio);
}

double AnchoEjeY(const Escala& y, Unidad eUnidad, double fDesplazamiento) {
  return kLargoMarca + 14 + AnchoDeRotulos(MarcasDe(y, eUnidad, fDesplazamiento, false)) + kLetra;
}

void EjeY(Svg& oSvg, const Escala& y, double fX, std::string_view sNombre, Unidad eUnidad,
          double fDesplazamiento) {
  oSvg.Linea(fX, y.fPx0, fX, y.fPx1, kEstiloEje);
  const std::vector<Marca> r = MarcasDe(y, eUnidad, fDesplazamiento, false);
  for (const Marca& m : r) {
    const double py = y(m.fValor - fDesplazamiento);
    oSvg.Linea(fX - Largo(m), py, fX, py, kEstiloEje);
    if (m.sRotulo.empty()) continue;
    oSvg.Texto(fX - kLargoMarca - 3, py + kLetra * 0.35, m.sRotulo, kLetra, Ancla::kFin);
  }
  oSvg.TextoVertical(fX - kLargoMarca - 14 - AnchoDeRotulos(r), (y.fPx0 + y.fPx1) / 2,
                     Nombre(y, sNombre));
}

void Escalones(Svg& oSvg, const Escala& x, const Escala& y, const std::vector<std::uint64_t>& piX,
               const std::vector<double>& pfY, double fXFin, std::string_view sEstilo) {
  // pfY must have at least as many values as piX.
  if (piX.empty()) return;
  oSvg.Crudo("<path fill=\"none\" ");
  oSvg.Crudo(sEstilo);
  oSvg.Crudo(" d=\"M");
  oSvg.Numero(x(static_cast<double>(piX[0])));
  oSvg.Crudo(" ");
  oSvg.Numero(y(pfY[0]));
  // Runs one past the last point to draw its final horizontal stretch. Points (0, 1) and (1, 0.5)
  // with fXFin 3 give M at (0, 1), H to 1, V to 0.5, H to 3.
  for (std::size_t i = 1; i <= piX.size(); ++i) {
    oSvg.Crudo("H");
    oSvg.Numero(x(i < piX.size() ? static_cast<double>(piX[i]) : fXFin));
    if (i == piX.size()) break;
    oSvg.Crudo("V");
    oSvg.Numero(y(pfY[i]));
  }
  oSvg.Crudo("\"/>\n");
}

}  // namespace quimeral::viz
