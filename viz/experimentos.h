// The pictures of an experiment over settings: with one varied key, the
// mean ends_after with its 95 % band against the key's values and the
// never-end share with its Wilson band below; with two, heat maps over the
// grid on the viridis scale with refused points marked; otherwise the
// survival curves of up to kMaxCurvas points as small multiples over one x
// range, beside a view of the response over the first two keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "viz/ejes.h"
#include "viz/rotulo.h"

namespace quimeral::viz {

inline constexpr std::size_t kMaxCurvas = 12;
// Most points the response view places.
inline constexpr std::size_t kMaxPuntosDeRespuesta = 10000;

// One point's aggregate, as the aggregate file gives it.
struct PuntoDeExperimento {
  std::vector<std::int32_t> oValores;
  bool bCorrio = false;                        // some run went well
  std::optional<double> oMedia, oBajo, oAlto;  // ends_after
  double fNunca = 0, fNuncaBajo = 0, fNuncaAlto = 0;
  std::uint64_t iCorridas = 0;  // runs that went well
  std::uint64_t iTerminan = 0;  // of them, those that end: what ends_after is over
  // Runs made at the point, however they went: what a figure resting on
  // fewer is drawn apart from (0: not known, nothing is).
  std::uint64_t iFilas = 0;
};

// --- one key -------------------------------------------------------------
struct LaminaDeUnaClave {
  Escala x, yFinal, yNunca;
  // Where the refused points are crossed, above each panel: a strip of
  // their own, not at a height that reads as a value.
  double fFranjaFinal, fFranjaNunca;
};
// bLogX: the key on a log axis (it is anyway when its values ask for it).
LaminaDeUnaClave LaminaDe(const std::vector<PuntoDeExperimento>& oPuntos, bool bLogX = false);
std::string GraficoDeUnaClave(const std::string& sClave,
                              const std::vector<PuntoDeExperimento>& oPuntos, const Rotulo& oRotulo,
                              bool bLogX = false);

// --- two keys ------------------------------------------------------------
// The grid: the first key's values down the rows, the second's across, and
// point i at row i / columns, column i % columns (the design's order).
struct Rejilla {
  std::string sFilas, sColumnas;
  std::vector<std::int32_t> oFilas, oColumnas;
  std::vector<PuntoDeExperimento> oPuntos;
};
struct LaminaDeMapas {
  double fX, fAnchoCelda, fAltoCelda;
  double fYFinal, fYNunca;  // tops of the two maps
  // The range of mean ends_after coloured: from 0 (a count of cycles), to a
  // labelled value at or above the largest mean, so that colours compare
  // values with the amount they are and not with one another only.
  double fMenor, fMayor;
  // The centre of cell (fila, columna) on the map whose top is fY.
  std::pair<double, double> Centro(std::size_t iFila, std::size_t iColumna, double fY) const {
    return {fX + (static_cast<double>(iColumna) + 0.5) * fAnchoCelda,
            fY + (static_cast<double>(iFila) + 0.5) * fAltoCelda};
  }
};
LaminaDeMapas LaminaDe(const Rejilla& r);
std::string MapasDeDosClaves(const Rejilla& r, const Rotulo& oRotulo);

// --- small multiples -----------------------------------------------------
struct CurvaDePunto {
  std::uint64_t iPunto = 0;
  std::string sValores;  // "iXmax=5, iYmax=7"
  std::vector<std::uint64_t> piLineas;
  std::vector<double> pfVivos;  // share of runs with someone alive
};
// The response over a design of two keys or more: every point (the first
// kMaxPuntosDeRespuesta, run or refused; iOmitidos more), placed at
// its first two keys' values sX and sY. iClaves: the design's keys.
struct Respuesta {
  std::string sX, sY;
  std::size_t iClaves = 2;
  std::vector<PuntoDeExperimento> oPuntos;
  std::uint64_t iOmitidos = 0;
};
struct LaminaDeCurvas {
  std::vector<Escala> x, y;                        // each panel's; one x range for all
  std::optional<Escala> oRespuestaX, oRespuestaY;  // the response view's, if any
};
LaminaDeCurvas LaminaDe(const std::vector<CurvaDePunto>& oCurvas,
                        const Respuesta* pRespuesta = nullptr, bool bLogX = false);
// The points iPrimero to iUltimo.
struct Tramo {
  std::uint64_t iPrimero = 0, iUltimo = 0;
};
// "0-3, 7, 9-12": at most about iLargo characters, then ", ...".
std::string TextoDeTramos(const std::vector<Tramo>& oTramos, std::size_t iLargo);
// oOmitidos: the points that ran but are not drawn, ascending, each named
// on the picture with the way to draw it. pRespuesta: the view of the
// response beside the curves, none for a design of one key.
std::string CurvasDePuntos(const std::vector<CurvaDePunto>& oCurvas,
                           const std::vector<Tramo>& oOmitidos, const Rotulo& oRotulo,
                           const Respuesta* pRespuesta = nullptr, bool bLogX = false);

}  // namespace quimeral::viz
