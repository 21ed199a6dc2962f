#include "viz/mapa.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "hilos/hilos.h"
#include "viz/ejes.h"
#include "viz/paleta.h"
#include "viz/svg.h"

namespace quimeral::viz {

namespace {

constexpr double kMargenIzquierdo = 80;
constexpr double kMargenSuperior = 80;
constexpr double kMargenInferior = 60;
constexpr double kAnchoMaximo = 680;
constexpr double kAltoMaximo = 560;
constexpr double kHuecoLeyenda = 30;
constexpr double kAnchoLeyenda = 270;
constexpr double kRenglon = 19;
// The cells across the longer side of the plane when materials are many,
// and the materials a cell holds on average while there are fewer cells.
constexpr double kCeldasPorLado = 160;
constexpr double kMaterialesPorCelda = 8;
// Environments are labelled by id while there are few enough to read.
constexpr std::uint32_t kMaxRotulosAmbiente = 20;
constexpr double kDosA32 = 4294967296.0;

constexpr const char* kEstiloAmbiente =
    "fill=\"#999999\" fill-opacity=\"0.12\" stroke=\"#555555\" stroke-opacity=\"0.7\" "
    "stroke-width=\"1\"";
// Over cells only the outlines, fainter the more there are: filled, or
// strong, many would hide the cells.
std::string EstiloAmbienteSobreCeldas(std::uint32_t iAmbientes) {
  char s[96];
  std::snprintf(s, sizeof s,
                "fill=\"none\" stroke=\"#000000\" stroke-opacity=\"%.2f\" stroke-width=\"0.8\"",
                std::clamp(6.0 / std::max<std::uint32_t>(iAmbientes, 1), 0.08, 0.3));
  return s;
}

const char* ColorDeSuerte(Suerte s) {
  switch (s) {
    case Suerte::kPronto: return kBermellon;
    case Suerte::kLuego: return kPurpura;
    case Suerte::kNunca: return kAzul;
    case Suerte::kLibre: break;
  }
  return kGris;
}

double Largo(std::uint32_t iMin, std::uint32_t iMax) {
  const std::uint32_t iLargo = iMax - iMin;
  return iLargo == 0 ? 1.0 : static_cast<double>(iLargo);
}
double LargoDibujado(std::uint32_t iMin, std::uint32_t iMax) {
  return std::min(Largo(iMin, iMax), kAlcanceDeSorteo);
}

// The pieces of offsets [desde, hasta) that the edges-included interval
// [a, b] covers inside [0, fLargo): one, or two when it wraps past 2^32.
struct Pieza {
  double fDesde, fHasta;
};
std::vector<Pieza> Piezas(std::uint32_t a, std::uint32_t b, std::uint32_t iMin, double fLargo) {
  std::vector<Pieza> r;
  if (a > b) return r;
  const double fA = static_cast<std::uint32_t>(a - iMin);
  const double fB = static_cast<std::uint32_t>(b - iMin) + 1.0;
  const auto Poner = [&](double d, double h) {
    h = std::min(h, fLargo);
    if (d < h) r.push_back({d, h});
  };
  if (fA < fB) {
    Poner(fA, fB);
  } else {
    Poner(fA, kDosA32);
    Poner(0, fB);
  }
  return r;
}

std::string Plural(std::uint64_t n, const char* sUno, const char* sVarios) {
  return std::to_string(n) + " " + (n == 1 ? sUno : sVarios);
}

// The fate of each material: that of the organism holding it, if alive.
struct Suertes {
  std::vector<Suerte> oPorMaterial;
  std::array<std::uint64_t, 4> iOrganismos{};
};
// Blocks of work of a large world, spread over the cores: a map must cost
// little next to the run it shows.
constexpr std::size_t kPorBloque = std::size_t{1} << 16;

std::size_t Bloques(std::size_t n) { return (n + kPorBloque - 1) / kPorBloque; }

Suertes SuertesDe(const Mundo& oMundo, const Destinos& oDestinos) {
  Suertes r;
  r.oPorMaterial.assign(oMundo.iNumMateriales, Suerte::kLibre);
  const std::span<const Destino> oTodos = oDestinos.Todos();
  std::vector<std::array<std::uint64_t, 4>> iPorBloque(Bloques(oTodos.size()));
  // A material belongs to one organism at most: blocks write apart.
  EnHilos(iPorBloque.size(), NucleosDisponibles(), [&](std::size_t b) {
    const std::size_t iHasta = std::min(oTodos.size(), (b + 1) * kPorBloque);
    for (std::size_t k = b * kPorBloque; k < iHasta; ++k) {
      const Suerte f = SuerteDe(oTodos[k]);
      ++iPorBloque[b][static_cast<std::size_t>(f)];
      for (const std::int32_t m : oMundo.MaterialesDe(oMundo.pOrganismos[oTodos[k].iOrganismo])) {
        r.oPorMaterial[static_cast<std::uint32_t>(m)] = f;
      }
    }
  });
  for (const auto& c : iPorBloque) {
    for (std::size_t f = 0; f < 4; ++f) r.iOrganismos[f] += c[f];
  }
  return r;
}

void DibujarAmbientes(Svg& oSvg, const Mundo& oMundo, const Encuadre& e, const std::string& sEstilo,
                      bool bRotulos) {
  oSvg.AbrirGrupo(sEstilo);
  for (std::uint32_t i = 0; i < oMundo.iNumAmbientes; ++i) {
    const Ambiente& a = oMundo.pAmbientes[i];
    for (const Pieza& px : Piezas(a.iX1, a.iX2, e.iXmin, e.fLargoX)) {
      for (const Pieza& py : Piezas(a.iY1, a.iY2, e.iYmin, e.fLargoY)) {
        oSvg.Rectangulo(
            e.fIzquierda + px.fDesde * e.fEscalaX, e.fArriba + e.fAlto - py.fHasta * e.fEscalaY,
            (px.fHasta - px.fDesde) * e.fEscalaX, (py.fHasta - py.fDesde) * e.fEscalaY, "");
      }
    }
  }
  oSvg.CerrarGrupo();
  if (!bRotulos) return;
  oSvg.AbrirGrupo("fill=\"#555555\"");
  for (std::uint32_t i = 0; i < oMundo.iNumAmbientes; ++i) {
    const Ambiente& a = oMundo.pAmbientes[i];
    const auto px = Piezas(a.iX1, a.iX2, e.iXmin, e.fLargoX);
    const auto py = Piezas(a.iY1, a.iY2, e.iYmin, e.fLargoY);
    if (px.empty() || py.empty()) continue;
    oSvg.Texto(e.fIzquierda + px[0].fDesde * e.fEscalaX + 3,
               e.fArriba + e.fAlto - py[0].fHasta * e.fEscalaY + kLetraChica + 1,
               std::string("E").append(std::to_string(a.iId)), kLetraChica);
  }
  oSvg.CerrarGrupo();
}

void DibujarPuntos(Svg& oSvg, const Mundo& oMundo, const Encuadre& e, const Suertes& s) {
  const double r = e.fRadio;
  for (std::size_t c = 0; c < kSerie.size() && c < oMundo.iNumTipos; ++c) {
    oSvg.AbrirGrupo(std::string("fill=\"") + kSerie[c] + "\"");
    for (std::uint32_t i = 0; i < oMundo.iNumMateriales; ++i) {
      const Material& m = oMundo.pMateriales[i];
      if (m.iTipo % kSerie.size() == c) oSvg.Circulo(e.CentroX(m.iX), e.CentroY(m.iY), r);
    }
    oSvg.CerrarGrupo();
  }
  // The rings of the soonest deaths on top: they are the news.
  for (const Suerte f : {Suerte::kNunca, Suerte::kLuego, Suerte::kPronto}) {
    oSvg.AbrirGrupo(std::string("fill=\"none\" stroke=\"") + ColorDeSuerte(f) +
                    "\" stroke-width=\"1.6\"");
    for (std::uint32_t i = 0; i < oMundo.iNumMateriales; ++i) {
      const Material& m = oMundo.pMateriales[i];
      if (s.oPorMaterial[i] == f) oSvg.Circulo(e.CentroX(m.iX), e.CentroY(m.iY), r + 2);
    }
    oSvg.CerrarGrupo();
  }
}

// Each cell's colour is the commonest fate among the organisms' materials
// in it (grey when all are free); its strength grows with the materials.
std::uint32_t DibujarCeldas(Svg& oSvg, const Mundo& oMundo, const Encuadre& e, const Suertes& s) {
  const double fCeldas = std::sqrt(oMundo.iNumMateriales / kMaterialesPorCelda *
                                   std::max(e.fAncho, e.fAlto) / std::min(e.fAncho, e.fAlto));
  const double fLado = std::max(e.fAncho, e.fAlto) / std::clamp(fCeldas, 1.0, kCeldasPorLado);
  const auto nx = static_cast<std::size_t>(std::ceil(e.fAncho / fLado));
  const auto ny = static_cast<std::size_t>(std::ceil(e.fAlto / fLado));
  using Cuentas = std::vector<std::array<std::uint32_t, 4>>;
  // Each thread counts into cells of its own; the counts are added after.
  const std::size_t iHilos =
      std::min<std::size_t>(NucleosDisponibles(), Bloques(oMundo.iNumMateriales));
  std::vector<Cuentas> oPorHilo(std::max<std::size_t>(iHilos, 1), Cuentas(nx * ny));
  std::atomic<std::size_t> iSiguiente{0};
  std::atomic<std::size_t> iHilo{0};
  EnHilos(oPorHilo.size(), [&] {
    Cuentas& oCuentas = oPorHilo[iHilo++];
    for (std::size_t b; (b = iSiguiente++) < Bloques(oMundo.iNumMateriales);) {
      const std::size_t iHasta = std::min<std::size_t>(oMundo.iNumMateriales, (b + 1) * kPorBloque);
      for (std::size_t i = b * kPorBloque; i < iHasta; ++i) {
        const Material& m = oMundo.pMateriales[i];
        const auto cx = std::min(nx - 1, static_cast<std::size_t>(std::max(
                                             0.0, (e.CentroX(m.iX) - e.fIzquierda) / fLado)));
        const auto cy = std::min(
            ny - 1, static_cast<std::size_t>(std::max(0.0, (e.CentroY(m.iY) - e.fArriba) / fLado)));
        ++oCuentas[cy * nx + cx][static_cast<std::size_t>(s.oPorMaterial[i])];
      }
    }
  });
  Cuentas oCeldas = std::move(oPorHilo[0]);
  for (std::size_t h = 1; h < oPorHilo.size(); ++h) {
    for (std::size_t c = 0; c < oCeldas.size(); ++c) {
      for (std::size_t f = 0; f < 4; ++f) oCeldas[c][f] += oPorHilo[h][c][f];
    }
  }
  std::uint32_t iMax = 0;
  for (const auto& c : oCeldas) iMax = std::max(iMax, c[0] + c[1] + c[2] + c[3]);
  // Edges on whole pixels: blended edges would show as a grid of seams.
  oSvg.AbrirGrupo("shape-rendering=\"crispEdges\"");
  for (std::size_t cy = 0; cy < ny; ++cy) {
    for (std::size_t cx = 0; cx < nx; ++cx) {
      const auto& c = oCeldas[cy * nx + cx];
      const std::uint32_t n = c[0] + c[1] + c[2] + c[3];
      if (n == 0) continue;
      std::size_t f = 0;
      std::uint32_t iMas = 0;
      for (std::size_t k = 1; k < 4; ++k) {
        if (c[k] > iMas) {
          iMas = c[k];
          f = k;
        }
      }
      const double fFuerza = 0.15 + 0.85 * std::log1p(n) / std::log1p(iMax);
      char sEstilo[64];
      std::snprintf(sEstilo, sizeof sEstilo, "fill=\"%s\" fill-opacity=\"%.2f\"",
                    ColorDeSuerte(static_cast<Suerte>(f)), fFuerza);
      const double x = e.fIzquierda + static_cast<double>(cx) * fLado;
      const double y = e.fArriba + static_cast<double>(cy) * fLado;
      oSvg.Rectangulo(x, y, std::min(fLado, e.fIzquierda + e.fAncho - x),
                      std::min(fLado, e.fArriba + e.fAlto - y), sEstilo);
    }
  }
  oSvg.CerrarGrupo();
  return iMax;
}

class Leyenda {
 public:
  Leyenda(Svg& oSvg, double x, double y) : oSvg_(oSvg), fX_(x), fY_(y) {}
  void Titulo(const std::string& s) {
    fY_ += 6;
    oSvg_.Texto(fX_, fY_ + kLetra, s, kLetra, Ancla::kInicio, "font-weight=\"bold\"");
    fY_ += kRenglon;
  }
  void Caja(const std::string& sEstilo, const std::string& s) {
    oSvg_.Rectangulo(fX_, fY_ + 2, 16, 12, sEstilo);
    Rotulo(s);
  }
  void Punto(const char* sColor, const std::string& s) {
    oSvg_.AbrirGrupo(std::string("fill=\"") + sColor + "\"");
    oSvg_.Circulo(fX_ + 8, fY_ + 8, 4.5);
    oSvg_.CerrarGrupo();
    Rotulo(s);
  }
  void Anillo(const char* sColor, const std::string& s) {
    oSvg_.AbrirGrupo(std::string("fill=\"#BBBBBB\" stroke=\"") + sColor +
                     "\" stroke-width=\"1.6\"");
    oSvg_.Circulo(fX_ + 8, fY_ + 8, 6);
    oSvg_.CerrarGrupo();
    Rotulo(s);
  }
  void Nota(const std::string& s) {
    oSvg_.Texto(fX_, fY_ + kLetraChica, s, kLetraChica);
    fY_ += kRenglon - 4;
  }
  double Fondo() const { return fY_; }

 private:
  void Rotulo(const std::string& s) {
    oSvg_.Texto(fX_ + 24, fY_ + 12, s);
    fY_ += kRenglon;
  }
  Svg& oSvg_;
  double fX_, fY_;
};

std::string NombreDeTipos(std::size_t c, std::uint32_t iNumTipos) {
  std::string s = "type " + std::to_string(c);
  if (c + kSerie.size() < iNumTipos) {
    s = "types " + std::to_string(c) + ", " + std::to_string(c + kSerie.size());
    if (c + 2 * kSerie.size() < iNumTipos) s += ", ...";
  }
  return s;
}

void DibujarLeyenda(Leyenda& l, const Mundo& oMundo, const Suertes& s, bool bCeldas,
                    std::uint32_t iMaxCelda) {
  l.Titulo("Environments");
  l.Caja(bCeldas ? EstiloAmbienteSobreCeldas(1) : kEstiloAmbiente,
         Plural(oMundo.iNumAmbientes, "rectangle", "rectangles") + (bCeldas ? ", outlined" : ""));
  if (!bCeldas) l.Nota("overlaps look darker");
  const std::string sPronto = "dies within " + std::to_string(kPocosCiclos) + " cycles";
  const std::array<std::string, 3> sSuertes = {sPronto, "dies later", "never dies"};
  if (!bCeldas) {
    l.Titulo("Materials, by type");
    for (std::size_t c = 0; c < kSerie.size() && c < oMundo.iNumTipos; ++c) {
      l.Punto(kSerie[c], NombreDeTipos(c, oMundo.iNumTipos));
    }
    l.Titulo("Ringed: held by an organism that");
    for (std::size_t f = 1; f < 4; ++f) {
      l.Anillo(ColorDeSuerte(static_cast<Suerte>(f)),
               sSuertes[f - 1] + " (" + std::to_string(s.iOrganismos[f]) + ")");
    }
    return;
  }
  l.Titulo("Cells of materials");
  l.Caja(std::string("fill=\"") + kGris + "\"", "all free");
  for (std::size_t f = 1; f < 4; ++f) {
    l.Caja(std::string("fill=\"") + ColorDeSuerte(static_cast<Suerte>(f)) + "\"",
           "most held: " + sSuertes[f - 1]);
  }
  l.Nota("a cell's colour: the commonest fate of the");
  l.Nota("organisms holding materials in it;");
  l.Nota("stronger: more materials (up to " + Corto(iMaxCelda) + ")");
  l.Titulo("Organisms alive at start");
  for (std::size_t f = 1; f < 4; ++f)
    l.Nota(sSuertes[f - 1] + ": " + std::to_string(s.iOrganismos[f]));
}

std::string Escalas(const Encuadre& e) {
  const auto Unidades = [](double f) {
    char c[32];
    std::snprintf(c, sizeof c, f >= 10 ? "%.0f" : "%.2g", f);
    return std::string(c);
  };
  std::string s = e.bDeformado
                      ? "not to scale (too elongated): 1 px = " + Unidades(1 / e.fEscalaX) +
                            " units across, " + Unidades(1 / e.fEscalaY) + " up"
                      : "to scale: 1 px = " + Unidades(1 / e.fEscalaX) + " units";
  if (e.bRecortado) {
    s += "; only the first " + std::to_string(kTopeAzar) +
         " units of a side are drawn: positions never lie further";
  }
  return s;
}

}  // namespace

Suerte SuerteDe(const Destino& d) {
  if (d.iUltimaLinea == kNunca) return Suerte::kNunca;
  return d.iUltimaLinea < kPocosCiclos ? Suerte::kPronto : Suerte::kLuego;
}

Encuadre::Encuadre(const Mundo& oMundo)
    : fIzquierda(kMargenIzquierdo),
      fArriba(kMargenSuperior),
      fLargoX(LargoDibujado(oMundo.iXmin, oMundo.iXmax)),
      fLargoY(LargoDibujado(oMundo.iYmin, oMundo.iYmax)),
      bRecortado(Largo(oMundo.iXmin, oMundo.iXmax) > kAlcanceDeSorteo ||
                 Largo(oMundo.iYmin, oMundo.iYmax) > kAlcanceDeSorteo),
      iXmin(oMundo.iXmin),
      iYmin(oMundo.iYmin) {
  const double fProporcion = fLargoX / fLargoY;
  const double fDibujada = std::clamp(fProporcion, 1 / kMaxAlargamiento, kMaxAlargamiento);
  bDeformado = fDibujada != fProporcion;
  if (fDibujada >= kAnchoMaximo / kAltoMaximo) {
    fAncho = kAnchoMaximo;
    fAlto = kAnchoMaximo / fDibujada;
  } else {
    fAlto = kAltoMaximo;
    fAncho = kAltoMaximo * fDibujada;
  }
  fEscalaX = fAncho / fLargoX;
  fEscalaY = fAlto / fLargoY;
  // Dots fill about half the plane's area between them, within readable sizes.
  fRadio = std::clamp(
      0.4 * std::sqrt(fAncho * fAlto / std::max<std::uint32_t>(oMundo.iNumMateriales, 1)), 1.5,
      4.5);
}

std::string Mapa(const Mundo& oMundo, const Destinos& oDestinos, const Rotulo& oRotulo) {
  const Encuadre e(oMundo);
  const double fXLeyenda = e.fIzquierda + e.fAncho + kHuecoLeyenda;
  const double fAnchoTotal = fXLeyenda + kAnchoLeyenda;
  const double fAltoTotal = std::max(e.fArriba + e.fAlto + kMargenInferior, 520.0);
  Svg oSvg(fAnchoTotal, fAltoTotal);
  const Suertes s = SuertesDe(oMundo, oDestinos);

  oSvg.Texto(e.fIzquierda, 28,
             "Map of " + oRotulo.sArchivo + ", seed " + std::to_string(oRotulo.iSemilla),
             kLetraTitulo, Ancla::kInicio, "font-weight=\"bold\"");
  oSvg.Texto(e.fIzquierda, 50,
             Plural(oMundo.iNumMateriales, "material", "materials") + ", " +
                 std::to_string(oDestinos.Todos().size()) + " of " +
                 Plural(oMundo.iNumOrganismos, "organism", "organisms") + " alive at start");
  oSvg.Texto(e.fIzquierda, 68, Escalas(e), kLetraChica);

  oSvg.Rectangulo(e.fIzquierda, e.fArriba, e.fAncho, e.fAlto,
                  "fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"");
  const bool bCeldas = oMundo.iNumMateriales > kMaxPuntos;
  std::uint32_t iMaxCelda = 0;
  if (bCeldas) {
    iMaxCelda = DibujarCeldas(oSvg, oMundo, e, s);
    DibujarAmbientes(oSvg, oMundo, e, EstiloAmbienteSobreCeldas(oMundo.iNumAmbientes),
                     oMundo.iNumAmbientes <= kMaxRotulosAmbiente);
  } else {
    DibujarAmbientes(oSvg, oMundo, e, kEstiloAmbiente, oMundo.iNumAmbientes <= kMaxRotulosAmbiente);
    DibujarPuntos(oSvg, oMundo, e, s);
  }
  const Escala x{0, e.fLargoX, e.fIzquierda, e.fIzquierda + e.fAncho};
  const Escala y{0, e.fLargoY, e.fArriba + e.fAlto, e.fArriba};
  EjeX(oSvg, x, e.fArriba + e.fAlto, "x", static_cast<std::int32_t>(e.iXmin));
  EjeY(oSvg, y, e.fIzquierda, "y", static_cast<std::int32_t>(e.iYmin));

  Leyenda l(oSvg, fXLeyenda, e.fArriba - 6);
  DibujarLeyenda(l, oMundo, s, bCeldas, iMaxCelda);
  return std::move(oSvg).Terminar();
}

}  // namespace quimeral::viz
