/*
 * Collects each point's figures as the experiment closes it and turns them into one SVG picture,
 * whose kind follows from how the points were asked for. With one or two varied keys every point's
 * aggregate is kept. Otherwise a limited or picked set of points keeps sampled survival curves,
 * the points left out are kept as ranges, and designs of two keys or more also gather a capped set
 * of response points. Svg reads only what Anotar has stored, so it belongs after the last point.
 */
#include "lab/experimentos/dibujo.h"

#include <algorithm>

#include "common/texto.h"
#include "common/traduccion.h"
#include "viz/grafico.h"

namespace quimeral::lab {

Lamina LaminaDelExperimento(const OpcionesDeExperimento& e) {
  if (e.oMuestra || !e.sDiseno.empty() || e.oVariaciones.size() > 2) return Lamina::kCurvas;
  return e.oVariaciones.size() == 1 ? Lamina::kUnaClave : Lamina::kDosClaves;
}

Resultado Dibujo::RevisarElegidos() const {
  if (oElegidos_.empty()) return {};
  if (eLamina_ != Lamina::kCurvas) {
    return Resultado::Fallo(Estado::kRechazado,
                            Tr("--plot-points {0}: the picture of one or two varied keys shows "
                               "every point; the points are picked among small multiples only",
                               Citado(sElegidos_)));
  }
  const std::uint64_t iPuntos = p_.oDiseno.Puntos();
  // The picks are in ascending order, so testing the last one covers them all.
  if (oElegidos_.back() >= iPuntos) {
    return Resultado::Fallo(
        Estado::kRechazado,
        TrPlural("--plot-points {0}: no point {1}; the design has {2} point, point 0",
                 "--plot-points {0}: no point {1}; the design has {2} points, 0 to {3}", iPuntos,
                 Citado(sElegidos_), oElegidos_.back(), iPuntos, iPuntos - 1));
  }
  return {};
}

Resultado Dibujo::Revisar() const {
  if (Resultado x = RevisarElegidos(); !x.Bien()) return x;
  if (!bLogX_) return {};
  for (std::uint64_t i = 0; i < p_.oDiseno.Puntos(); ++i) {
    const std::int32_t v = p_.oDiseno.Valor(i, 0);
    if (v <= 0) {
      return Resultado::Fallo(Estado::kRechazado,
                              Tr("--log-x: {0} = {1} at point {2}; a logarithmic axis needs "
                                 "values above 0",
                                 p_.oDiseno.Claves()[0], v, i));
    }
  }
  return {};
}

void Dibujo::Anotar(std::uint64_t iPunto, const Agregado& a, const Curvas& c) {
  const auto Punto = [&] {
    const CifrasDePunto f = a.Cifras();
    return viz::PuntoDeExperimento{
        p_.Valores(iPunto), f.bCorrio,    f.oMedia,     f.oBajo,      f.oAlto,
        f.fNunca,           f.fNuncaBajo, f.fNuncaAlto, a.Corridas(), a.Finales().Cuantos(),
        a.Filas()};
  };
  if (eLamina_ != Lamina::kCurvas) {
    oPuntos_.push_back(Punto());
    return;
  }
  if (p_.oDiseno.Claves().size() >= 2) {
    // This comes before the check for runs below, so a point without any run in its curves still
    // enters the response; past the cap only the count of omitted points grows.
    if (oRespuesta_.oPuntos.size() < viz::kMaxPuntosDeRespuesta) {
      oRespuesta_.oPuntos.push_back(Punto());
    } else {
      ++oRespuesta_.iOmitidos;
    }
  }
  if (c.Corridas() == 0) return;
  if (!Dibujado(iPunto)) {
    Omitir(iPunto);
    return;
  }
  viz::CurvaDePunto v;
  v.iPunto = iPunto;
  const std::string sNombre = p_.Nombre(iPunto);  // "punto 3 (iXmax=5, iYmax=7)"
  // Keeps what is between the parentheses, here "iXmax=5, iYmax=7"; pop_back drops the closing
  // one.
  v.sValores = sNombre.substr(sNombre.find('(') + 1);
  v.sValores.pop_back();
  // Without a fixed limit the curve goes on past the last change by a tenth, or by kLineasDeMargen
  // if that is more: a last change at 5000 gives at least 5500.
  const std::uint64_t L = p_.oTope.value_or(
      c.Ultima() + std::max<std::uint64_t>(viz::kLineasDeMargen, c.Ultima() / 10));
  v.piLineas = viz::LineasMuestreadas(std::max<std::uint64_t>(L, 1));
  v.pfVivos = c.Compartidos(v.piLineas);
  oCurvas_.push_back(std::move(v));
}

bool Dibujo::Dibujado(std::uint64_t iPunto) const {
  if (oElegidos_.empty()) return oCurvas_.size() < viz::kMaxCurvas;
  return std::binary_search(oElegidos_.begin(), oElegidos_.end(), iPunto);
}

void Dibujo::Omitir(std::uint64_t iPunto) {
  // Points 4, 5 and 6 become the one range 4 to 6, and a later 8 opens a new one; this merging
  // relies on points arriving in ascending order.
  if (!oOmitidos_.empty() && oOmitidos_.back().iUltimo + 1 == iPunto) {
    oOmitidos_.back().iUltimo = iPunto;
  } else {
    oOmitidos_.push_back({iPunto, iPunto});
  }
}

std::string Dibujo::Svg(const viz::Rotulo& r) const {
  switch (eLamina_) {
    case Lamina::kUnaClave:
      return viz::GraficoDeUnaClave(p_.oDiseno.Claves()[0], oPuntos_, r, bLogX_);
    case Lamina::kDosClaves: {
      viz::Rejilla g;
      g.sFilas = p_.oDiseno.Claves()[0];
      g.sColumnas = p_.oDiseno.Claves()[1];
      g.oFilas = p_.oDiseno.Listas().at(0);
      g.oColumnas = p_.oDiseno.Listas().at(1);
      g.oPuntos = oPuntos_;
      return viz::MapasDeDosClaves(g, r);
    }
    case Lamina::kCurvas: break;
  }
  if (oRespuesta_.oPuntos.empty()) return viz::CurvasDePuntos(oCurvas_, oOmitidos_, r);
  // A copy, because this method is const and the axis names still have to be filled in. Response
  // points are stored only with two keys or more, so Claves()[1] exists.
  viz::Respuesta v = oRespuesta_;
  v.sX = p_.oDiseno.Claves()[0];
  v.sY = p_.oDiseno.Claves()[1];
  v.iClaves = p_.oDiseno.Claves().size();
  return viz::CurvasDePuntos(oCurvas_, oOmitidos_, r, &v, bLogX_);
}

}  // namespace quimeral::lab
