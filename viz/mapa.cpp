#include "viz/mapa.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include "common/traduccion.h"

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
constexpr double kRenglonChico = 16;
// The cells across the longer side of the plane when materials are many,
// and the materials a cell holds on average while there are fewer cells.
constexpr double kCeldasPorLado = 160;
constexpr double kMaterialesPorCelda = 8;
constexpr double kSolape = 0.6;
// Environments are labelled by id while there are few enough to read.
constexpr std::uint32_t kMaxRotulosAmbiente = 20;
constexpr double kDosA32 = 4294967296.0;
// A fate's ring lies this far outside its material's dot; the second ring
// of "never dies" this much further.
constexpr double kHolguraAnillo = 2;
constexpr double kHolguraSegundoAnillo = 2.4;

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

// Fates are told by the ring's line, in black, never by colour: colours
// are the types'. Soon: a solid ring; later: a dashed one; never: two.
struct Anillo {
  const char* sEstilo;
  bool bDoble;
};
Anillo AnilloDe(Suerte f) {
  switch (f) {
    case Suerte::kPronto: return {"fill=\"none\" stroke=\"#000000\" stroke-width=\"1.8\"", false};
    case Suerte::kLuego:
      return {"fill=\"none\" stroke=\"#000000\" stroke-width=\"1.3\" stroke-dasharray=\"2 1.6\"",
              false};
    case Suerte::kNunca:
    case Suerte::kLibre: break;
  }
  return {"fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"", true};
}
void DibujarAnillo(Svg& oSvg, const Anillo& a, double x, double y, double r) {
  oSvg.Circulo(x, y, r + kHolguraAnillo);
  if (a.bDoble) oSvg.Circulo(x, y, r + kHolguraAnillo + kHolguraSegundoAnillo);
}

// A cell's colour: the share of its held materials whose organism dies
// soon, on the viridis scale; a cell of free materials only is grey.
constexpr const char* kGrisLibre = "#BBBBBB";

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

// The fate of each material: that of the organism holding it, if alive.
struct Suertes {
  std::vector<Suerte> oPorMaterial;
  std::array<std::uint64_t, 4> iOrganismos{};
  std::array<std::uint64_t, 4> iMateriales{};  // held by organisms of each fate
};
// Blocks of work of a large world, spread over the cores: a map must cost
// little next to the run it shows.
constexpr std::size_t kPorBloque = std::size_t{1} << 16;

std::size_t Bloques(std::size_t n) { return (n + kPorBloque - 1) / kPorBloque; }

Suertes SuertesDe(const Mundo& oMundo, const Destinos& oDestinos, std::uint32_t iHilos) {
  Suertes r;
  r.oPorMaterial.assign(oMundo.iNumMateriales, Suerte::kLibre);
  const std::span<const Destino> oTodos = oDestinos.Todos();
  std::vector<std::array<std::uint64_t, 4>> iPorBloque(Bloques(oTodos.size()));
  std::vector<std::array<std::uint64_t, 4>> iMaterialesPorBloque(iPorBloque.size());
  // A material belongs to one organism at most: blocks write apart.
  EnHilos(iPorBloque.size(), iHilos, [&](std::size_t b) {
    const std::size_t iHasta = std::min(oTodos.size(), (b + 1) * kPorBloque);
    for (std::size_t k = b * kPorBloque; k < iHasta; ++k) {
      const Suerte f = SuerteDe(oTodos[k]);
      ++iPorBloque[b][static_cast<std::size_t>(f)];
      const auto oSuyos = oMundo.MaterialesDe(oMundo.pOrganismos[oTodos[k].iOrganismo]);
      iMaterialesPorBloque[b][static_cast<std::size_t>(f)] += oSuyos.size();
      for (const std::int32_t m : oSuyos) {
        r.oPorMaterial[static_cast<std::uint32_t>(m)] = f;
      }
    }
  });
  for (std::size_t b = 0; b < iPorBloque.size(); ++b) {
    for (std::size_t f = 0; f < 4; ++f) {
      r.iOrganismos[f] += iPorBloque[b][f];
      r.iMateriales[f] += iMaterialesPorBloque[b][f];
    }
  }
  return r;
}

// The box a text takes, to keep labels apart.
struct Caja {
  double x, y, w, h;
  bool Cruza(const Caja& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

void DibujarAmbientes(Svg& oSvg, const Mundo& oMundo, const Encuadre& e,
                      const std::string& sEstilo) {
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
}

// How many materials' dots (with their rings) reach into box c.
std::size_t PuntosBajo(const Mundo& oMundo, const Encuadre& e, const Caja& c) {
  const double r = e.fRadio + kHolguraAnillo + kHolguraSegundoAnillo;
  const Caja h{c.x - r, c.y - r, c.w + 2 * r, c.h + 2 * r};
  std::size_t n = 0;
  for (std::uint32_t i = 0; i < oMundo.iNumMateriales; ++i) {
    const Material& m = oMundo.pMateriales[i];
    const double x = e.CentroX(m.iX);
    const double y = e.CentroY(m.iY);
    if (x > h.x && x < h.x + h.w && y > h.y && y < h.y + h.h) ++n;
  }
  return n;
}

// Each environment's label inside one of its corners, the one under the
// fewest dots (over cells any corner will do).
void RotularAmbientes(Svg& oSvg, const Mundo& oMundo, const Encuadre& e, bool bCeldas) {
  std::vector<Caja> oPuestos;
  // A white halo keeps labels readable over dark cells and dots.
  oSvg.AbrirGrupo(
      "fill=\"#444444\" stroke=\"#FFFFFF\" stroke-width=\"2.5\" stroke-opacity=\"0.8\" "
      "paint-order=\"stroke\"");
  for (std::uint32_t i = 0; i < oMundo.iNumAmbientes; ++i) {
    const Ambiente& a = oMundo.pAmbientes[i];
    const auto px = Piezas(a.iX1, a.iX2, e.iXmin, e.fLargoX);
    const auto py = Piezas(a.iY1, a.iY2, e.iYmin, e.fLargoY);
    if (px.empty() || py.empty()) continue;
    const std::string sRotulo = std::string("E").append(std::to_string(a.iId));
    const double w = AnchoDeTexto(sRotulo, kLetraChica);
    const double h = kLetraChica + 1;
    const double fIzquierda = e.fIzquierda + px[0].fDesde * e.fEscalaX;
    const double fDerecha = e.fIzquierda + px.back().fHasta * e.fEscalaX;
    const double fArriba = e.fArriba + e.fAlto - py[0].fHasta * e.fEscalaY;
    const double fAbajo = e.fArriba + e.fAlto - py.back().fDesde * e.fEscalaY;
    std::optional<Caja> oMejor;
    std::size_t iMenos = 0;
    for (const Caja& c :
         {Caja{fIzquierda + 3, fArriba + 1, w, h}, Caja{fDerecha - 3 - w, fArriba + 1, w, h},
          Caja{fIzquierda + 3, fAbajo - 1 - h, w, h},
          Caja{fDerecha - 3 - w, fAbajo - 1 - h, w, h}}) {
      // A label that would cover another, or leave the plane, is left out.
      const bool bChoca =
          std::any_of(oPuestos.begin(), oPuestos.end(), [&](const Caja& o) { return c.Cruza(o); });
      if (bChoca || c.x < e.fIzquierda || c.x + c.w > e.fIzquierda + e.fAncho || c.y < e.fArriba ||
          c.y + c.h > e.fArriba + e.fAlto) {
        continue;
      }
      const std::size_t n = bCeldas ? 0 : PuntosBajo(oMundo, e, c);
      if (!oMejor || n < iMenos) {
        oMejor = c;
        iMenos = n;
      }
      if (n == 0) break;
    }
    if (!oMejor) continue;
    const Caja& c = *oMejor;
    oPuestos.push_back(c);
    oSvg.Texto(c.x, c.y + kLetraChica, sRotulo, kLetraChica);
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
    const Anillo a = AnilloDe(f);
    oSvg.AbrirGrupo(a.sEstilo);
    for (std::uint32_t i = 0; i < oMundo.iNumMateriales; ++i) {
      const Material& m = oMundo.pMateriales[i];
      if (s.oPorMaterial[i] == f) DibujarAnillo(oSvg, a, e.CentroX(m.iX), e.CentroY(m.iY), r);
    }
    oSvg.CerrarGrupo();
  }
}

// Each cell's colour is the share of its held materials whose organism
// dies soon: the map's colours add up to the legend's counts.
void DibujarCeldas(Svg& oSvg, const Mundo& oMundo, const Encuadre& e, const Suertes& s,
                   std::uint32_t iHilos) {
  const Rejilla g(oMundo, e);
  using Cuentas = std::vector<std::array<std::uint32_t, 4>>;
  // Each thread counts into cells of its own; the counts are added after.
  const std::size_t iCuantos = std::min<std::size_t>(iHilos, Bloques(oMundo.iNumMateriales));
  std::vector<Cuentas> oPorHilo(std::max<std::size_t>(iCuantos, 1), Cuentas(g.nx * g.ny));
  std::atomic<std::size_t> iSiguiente{0};
  std::atomic<std::size_t> iHilo{0};
  EnHilos(oPorHilo.size(), [&] {
    Cuentas& oCuentas = oPorHilo[iHilo++];
    for (std::size_t b; (b = iSiguiente++) < Bloques(oMundo.iNumMateriales);) {
      const std::size_t iHasta = std::min<std::size_t>(oMundo.iNumMateriales, (b + 1) * kPorBloque);
      for (std::size_t i = b * kPorBloque; i < iHasta; ++i) {
        const Material& m = oMundo.pMateriales[i];
        ++oCuentas[g.Celda(e, m.iX, m.iY)][static_cast<std::size_t>(s.oPorMaterial[i])];
      }
    }
  });
  Cuentas oCeldas = std::move(oPorHilo[0]);
  for (std::size_t h = 1; h < oPorHilo.size(); ++h) {
    for (std::size_t c = 0; c < oCeldas.size(); ++c) {
      for (std::size_t f = 0; f < 4; ++f) oCeldas[c][f] += oPorHilo[h][c][f];
    }
  }
  // Edges on whole pixels: blended edges would show as a grid of seams.
  oSvg.AbrirGrupo("shape-rendering=\"crispEdges\"");
  for (std::size_t cy = 0; cy < g.ny; ++cy) {
    for (std::size_t cx = 0; cx < g.nx; ++cx) {
      const auto& c = oCeldas[cy * g.nx + cx];
      if (c[0] + c[1] + c[2] + c[3] == 0) continue;
      const double x = e.fIzquierda + static_cast<double>(cx) * g.fLado;
      const double y = e.fArriba + static_cast<double>(cy) * g.fLado;
      // A hair wider than the step, so rounding leaves no seam between cells.
      oSvg.Rectangulo(x, y, std::min(g.fLado + kSolape, e.fIzquierda + e.fAncho - x),
                      std::min(g.fLado + kSolape, e.fArriba + e.fAlto - y),
                      "fill=\"" + ColorDeCelda(c[1], c[1] + c[2] + c[3]) + "\"");
    }
  }
  oSvg.CerrarGrupo();
}

// The legend, section after section: down one column beside the plane, or
// each section a column of its own under a plane wider than it is tall.
class Leyenda {
 public:
  Leyenda(Svg& oSvg, double x, double y, bool bColumnas)
      : oSvg_(oSvg), fX_(x), fY0_(y), fY_(y), bColumnas_(bColumnas) {}
  void Titulo(const std::string& s) {
    if (bColumnas_ && bEmpezada_) {
      fX_ += kAnchoLeyenda;
      fY_ = fY0_;
    }
    bEmpezada_ = true;
    fY_ += 6;
    oSvg_.Texto(fX_, fY_ + kLetra, s, kLetra, Ancla::kInicio, "font-weight=\"bold\"");
    Bajar(kRenglon);
  }
  void Caja(const std::string& sEstilo, const std::string& s) {
    oSvg_.Rectangulo(fX_, fY_ + 2, 16, 12, sEstilo);
    Rotulo(s);
  }
  void Punto(const char* sColor, const std::string& s) {
    oSvg_.AbrirGrupo(std::string("fill=\"") + sColor + "\"");
    oSvg_.Circulo(fX_ + 8, fY_ + 8, kRadioDeMuestra);
    oSvg_.CerrarGrupo();
    Rotulo(s);
  }
  void Anillo(Suerte f, const std::string& s) {
    oSvg_.AbrirGrupo(std::string("fill=\"") + kGrisLibre + "\"");
    oSvg_.Circulo(fX_ + 8, fY_ + 8, kRadioDeMuestra);
    oSvg_.CerrarGrupo();
    const viz::Anillo a = AnilloDe(f);
    oSvg_.AbrirGrupo(a.sEstilo);
    DibujarAnillo(oSvg_, a, fX_ + 8, fY_ + 8, kRadioDeMuestra);
    oSvg_.CerrarGrupo();
    Rotulo(s);
  }
  // The colour scale of shares, 0% to 100%, with its ticks under it.
  void Barra() {
    constexpr int kTramos = 64;
    constexpr double kAncho = 200;
    constexpr double kAlto = 14;
    oSvg_.AbrirGrupo("shape-rendering=\"crispEdges\"");
    for (int i = 0; i < kTramos; ++i) {
      oSvg_.Rectangulo(fX_ + kAncho * i / kTramos, fY_ + 4, kAncho / kTramos + 0.1, kAlto,
                       "fill=\"" + Hex(Viridis((i + 0.5) / kTramos)) + "\"");
    }
    oSvg_.CerrarGrupo();
    EjeX(oSvg_, {0, 1, fX_, fX_ + kAncho}, fY_ + 4 + kAlto, "", Unidad::kPorcentaje);
    Bajar(kAlto + 2 * kLetra + 8);
  }
  void Nota(const std::string& s) {
    oSvg_.Texto(fX_, fY_ + kLetraChica, s, kLetraChica);
    Bajar(kRenglon - 4);
  }
  double Fondo() const { return fFondo_; }
  double Derecha() const { return fX_ + kAnchoLeyenda; }

 private:
  static constexpr double kRadioDeMuestra = 4.5;
  void Rotulo(const std::string& s) {
    oSvg_.Texto(fX_ + 24, fY_ + 12, s);
    Bajar(kRenglon);
  }
  void Bajar(double f) {
    fY_ += f;
    fFondo_ = std::max(fFondo_, fY_);
  }
  Svg& oSvg_;
  double fX_, fY0_, fY_;
  double fFondo_ = 0;
  bool bColumnas_;
  bool bEmpezada_ = false;
};

std::string NombreDeTipos(std::size_t c, std::uint32_t iNumTipos) {
  if (c + 2 * kSerie.size() < iNumTipos) return Tr("types {0}, {1}, ...", c, c + kSerie.size());
  if (c + kSerie.size() < iNumTipos) return Tr("types {0}, {1}", c, c + kSerie.size());
  return Tr("type {0}", c);
}

std::string Porciento(std::uint64_t n, std::uint64_t iDe) {
  char c[16];
  std::snprintf(c, sizeof c, "%.0f%%", 100.0 * static_cast<double>(n) / static_cast<double>(iDe));
  return c;
}

void DibujarLeyenda(Leyenda& l, const Mundo& oMundo, const Suertes& s, bool bCeldas) {
  l.Titulo(Tr("Environments"));
  const std::uint64_t iAmbientes = oMundo.iNumAmbientes;
  l.Caja(bCeldas ? EstiloAmbienteSobreCeldas(1) : kEstiloAmbiente,
         bCeldas ? TrPlural("{0} rectangle, outlined", "{0} rectangles, outlined", iAmbientes,
                            iAmbientes)
                 : TrPlural("{0} rectangle", "{0} rectangles", iAmbientes, iAmbientes));
  if (!bCeldas) l.Nota(Tr("overlaps look darker"));
  const std::string sPronto = Tr("dies within {0} cycles", kPocosCiclos);
  const std::array<std::string, 3> sSuertes = {sPronto, Tr("dies later"), Tr("never dies")};
  if (!bCeldas) {
    l.Titulo(Tr("Materials, by type"));
    for (std::size_t c = 0; c < kSerie.size() && c < oMundo.iNumTipos; ++c) {
      l.Punto(kSerie[c], NombreDeTipos(c, oMundo.iNumTipos));
    }
    l.Titulo(Tr("Ringed: held by an organism that"));
    for (std::size_t f = 1; f < 4; ++f) {
      l.Anillo(static_cast<Suerte>(f),
               sSuertes[f - 1] + " (" + std::to_string(s.iOrganismos[f]) + ")");
    }
    return;
  }
  l.Titulo(Tr("Cells of materials"));
  l.Nota(Tr("colour: the share of the materials held in"));
  l.Nota(Tr("a cell whose organism {0}", sPronto));
  l.Barra();
  l.Caja(std::string("fill=\"") + kGrisLibre + "\"", Tr("no material held"));
  const std::uint64_t iRetenidos = s.iMateriales[1] + s.iMateriales[2] + s.iMateriales[3];
  if (iRetenidos > 0) {
    l.Nota(Tr("in all: {0} of {1} held materials", Porciento(s.iMateriales[1], iRetenidos),
              iRetenidos));
  }
  l.Titulo(Tr("Organisms alive at start"));
  const std::uint64_t iVivos = s.iOrganismos[1] + s.iOrganismos[2] + s.iOrganismos[3];
  for (std::size_t f = 1; f < 4; ++f) {
    l.Nota(sSuertes[f - 1] + ": " + std::to_string(s.iOrganismos[f]) +
           (iVivos > 0 ? " (" + Porciento(s.iOrganismos[f], iVivos) + ")" : ""));
  }
}

std::string Escalas(const Encuadre& e) {
  const auto Unidades = [](double f) {
    char c[32];
    std::snprintf(c, sizeof c, f >= 10 ? "%.0f" : "%.2g", f);
    return std::string(c);
  };
  return e.bDeformado ? Tr("not to scale (too elongated): 1 px = {0} units across, {1} up",
                           Unidades(1 / e.fEscalaX), Unidades(1 / e.fEscalaY))
                      : Tr("to scale: 1 px = {0} units", Unidades(1 / e.fEscalaX));
}

std::string Recorte() {
  return Tr("only the first {0} units of a side are drawn: positions never lie further", kTopeAzar);
}

}  // namespace

Suerte SuerteDe(const Destino& d) {
  if (d.iUltimaLinea == kNunca) return Suerte::kNunca;
  return d.iUltimaLinea < kPocosCiclos ? Suerte::kPronto : Suerte::kLuego;
}

Rejilla::Rejilla(const Mundo& oMundo, const Encuadre& e) {
  const double fCeldas = std::sqrt(oMundo.iNumMateriales / kMaterialesPorCelda *
                                   std::max(e.fAncho, e.fAlto) / std::min(e.fAncho, e.fAlto));
  fLado = std::max(e.fAncho, e.fAlto) / std::clamp(fCeldas, 1.0, kCeldasPorLado);
  nx = static_cast<std::size_t>(std::ceil(e.fAncho / fLado));
  ny = static_cast<std::size_t>(std::ceil(e.fAlto / fLado));
}

std::size_t Rejilla::Celda(const Encuadre& e, std::uint32_t x, std::uint32_t y) const {
  const auto cx = std::min(
      nx - 1, static_cast<std::size_t>(std::max(0.0, (e.CentroX(x) - e.fIzquierda) / fLado)));
  const auto cy =
      std::min(ny - 1, static_cast<std::size_t>(std::max(0.0, (e.CentroY(y) - e.fArriba) / fLado)));
  return cy * nx + cx;
}

std::string ColorDeCelda(std::uint32_t iPronto, std::uint32_t iRetenidos) {
  if (iRetenidos == 0) return kGrisLibre;
  return Hex(Viridis(static_cast<double>(iPronto) / iRetenidos));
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
  fMargen =
      oMundo.iNumMateriales > kMaxPuntos ? 0 : fRadio + kHolguraAnillo + kHolguraSegundoAnillo + 1;
  // A line more under the title when the plane is cut; room left of the
  // plane for the widest y label.
  if (bRecortado) fArriba += kRenglonChico;
  const double fEjeY = AnchoEjeY({0, fLargoY, fArriba + fAlto, fArriba}, Unidad::kEntero,
                                 static_cast<std::int32_t>(iYmin));
  fIzquierda = std::max(kMargenIzquierdo, fEjeY + 12) + fMargen;
  fArriba += fMargen;
}

namespace {

// The texts above the plane: the title, the line under it, the scales.
struct Encabezado {
  const std::string& sTitulo;
  const std::string& sSubtitulo;
  const std::vector<std::string>& sEscalas;
};

// The canvas and where the legend goes on it.
struct Lienzo {
  double fAncho, fAlto;
  double fXLeyenda, fYLeyenda;
  bool bDebajo;  // under the plane, in columns
};

// The legend beside the plane, or under it in columns when the plane is
// too low for it (laid out on a draft to know its size); the canvas as wide
// and tall as the plane, the legend and the texts above need.
Lienzo Disponer(const Encuadre& e, const Mundo& oMundo, const Suertes& s, bool bCeldas,
                const Encabezado& oTextos) {
  const std::vector<Marca> oMarcasX =
      Marcas(static_cast<std::int32_t>(e.iXmin), e.fLargoX + static_cast<std::int32_t>(e.iXmin),
             Unidad::kEntero, e.fAncho, true);
  // The last x label reaches past the plane by half its width.
  const double fHueco =
      e.fMargen + std::max(kHuecoLeyenda,
                           oMarcasX.empty() ? 0.0 : AnchoDeTexto(oMarcasX.back().sRotulo) / 2 + 12);
  const double fDebajoDelPlano = e.fArriba + e.fAlto + e.fMargen + kMargenInferior;
  Svg oBorrador(1, 1);
  Leyenda oPrueba(oBorrador, 0, 0, false);
  DibujarLeyenda(oPrueba, oMundo, s, bCeldas);
  Lienzo r{};
  r.bDebajo = oPrueba.Fondo() > e.fAlto + e.fMargen + kMargenInferior && e.fAncho > e.fAlto;
  r.fXLeyenda = r.bDebajo ? e.fIzquierda : e.fIzquierda + e.fAncho + fHueco;
  r.fYLeyenda = r.bDebajo ? fDebajoDelPlano : e.fArriba - 6;
  Leyenda oMedida(oBorrador, r.fXLeyenda, r.fYLeyenda, r.bDebajo);
  DibujarLeyenda(oMedida, oMundo, s, bCeldas);

  r.fAncho = std::max(oMedida.Derecha(), e.fIzquierda + e.fAncho + fHueco);
  r.fAncho = std::max(r.fAncho, e.fIzquierda + AnchoDeTexto(oTextos.sTitulo, kLetraTitulo) + 20);
  r.fAncho = std::max(r.fAncho, e.fIzquierda + AnchoDeTexto(oTextos.sSubtitulo) + 20);
  for (const std::string& t : oTextos.sEscalas) {
    r.fAncho = std::max(r.fAncho, e.fIzquierda + AnchoDeTexto(t, kLetraChica) + 20);
  }
  r.fAlto = std::max(fDebajoDelPlano, oMedida.Fondo() + 20);
  return r;
}

}  // namespace

std::string Mapa(const Mundo& oMundo, const Destinos& oDestinos, const Rotulo& oRotulo,
                 std::uint32_t iHilos) {
  const Encuadre e(oMundo);
  const Suertes s = SuertesDe(oMundo, oDestinos, iHilos);
  const bool bCeldas = oMundo.iNumMateriales > kMaxPuntos;
  const Escala x{0, e.fLargoX, e.fIzquierda, e.fIzquierda + e.fAncho};
  const Escala y{0, e.fLargoY, e.fArriba + e.fAlto, e.fArriba};
  const auto iXmin = static_cast<std::int32_t>(e.iXmin);

  const std::string sTitulo = Tr("Map of {0}, seed {1}", Origen(oRotulo), oRotulo.iSemilla);
  const std::uint64_t iMateriales = oMundo.iNumMateriales;
  const std::uint64_t iOrganismos = oMundo.iNumOrganismos;
  const std::string sSubtitulo = Tr(
      "{0}, {1} of {2} alive at start",
      TrPlural("{0} material", "{0} materials", iMateriales, iMateriales), oDestinos.Todos().size(),
      TrPlural("{0} organism", "{0} organisms", iOrganismos, iOrganismos));
  std::vector<std::string> sEscalas = {Escalas(e)};
  if (e.bRecortado) sEscalas.push_back(Recorte());

  const Lienzo o = Disponer(e, oMundo, s, bCeldas, {sTitulo, sSubtitulo, sEscalas});
  Svg oSvg(o.fAncho, o.fAlto);

  oSvg.Texto(e.fIzquierda, 28, sTitulo, kLetraTitulo, Ancla::kInicio, "font-weight=\"bold\"");
  oSvg.Texto(e.fIzquierda, 50, sSubtitulo);
  for (std::size_t i = 0; i < sEscalas.size(); ++i) {
    oSvg.Texto(e.fIzquierda, 68 + kRenglonChico * static_cast<double>(i), sEscalas[i], kLetraChica);
  }

  const double m = e.fMargen;
  oSvg.Rectangulo(e.fIzquierda - m, e.fArriba - m, e.fAncho + 2 * m, e.fAlto + 2 * m,
                  "fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"");
  // The environments' labels last: no dot covers them.
  if (bCeldas) {
    DibujarCeldas(oSvg, oMundo, e, s, iHilos);
    DibujarAmbientes(oSvg, oMundo, e, EstiloAmbienteSobreCeldas(oMundo.iNumAmbientes));
  } else {
    DibujarAmbientes(oSvg, oMundo, e, kEstiloAmbiente);
    DibujarPuntos(oSvg, oMundo, e, s);
  }
  if (oMundo.iNumAmbientes <= kMaxRotulosAmbiente) RotularAmbientes(oSvg, oMundo, e, bCeldas);
  EjeX(oSvg, x, e.fArriba + e.fAlto + m, "x", Unidad::kEntero, iXmin);
  EjeY(oSvg, y, e.fIzquierda - m, "y", Unidad::kEntero, static_cast<std::int32_t>(e.iYmin));

  Leyenda l(oSvg, o.fXLeyenda, o.fYLeyenda, o.bDebajo);
  DibujarLeyenda(l, oMundo, s, bCeldas);
  return std::move(oSvg).Terminar();
}

}  // namespace quimeral::viz
