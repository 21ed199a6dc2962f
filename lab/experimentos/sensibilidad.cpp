/*
 * Makes the points of a Sobol' or Morris design and turns their results into indices, a CSV and a
 * picture. HacerSensibilidad checks the count and the memory before Crear builds the plan; Anotar
 * then stores the responses by point, and Estimar reads them to give the indices that Csv and Svg
 * take. One of the two plans is set, and it decides the branch taken. Responses follow the order
 * of kRespuestas and keys that of oRangos_, so tables, estimates and panels are matched by
 * position.
 */
#include "lab/experimentos/sensibilidad.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "common/generador_de_diseno.h"
#include "common/traduccion.h"
#include "lab/corridas/correr.h"
#include "lab/experimentos/filas.h"
#include "lab/experimentos/hacer_diseno.h"
#include "sensibilidad/unidad.h"
#include "sim/memoria.h"
#include "viz/sensibilidad.h"

namespace quimeral::lab {

namespace {

namespace sb = quimeral::sensibilidad;

constexpr std::uint32_t kNivelesPorOmision = 4;
constexpr std::uint32_t kRemuestrasPorOmision = 1000;

// The integers of every point: coordinate i of point p on key i's range.
template <typename PlanT>
Diseno Enteros(const PlanT& oPlan, const std::vector<Variacion>& oRangos) {
  std::vector<std::string> sClaves;
  sClaves.reserve(oRangos.size());
  for (const Variacion& v : oRangos) sClaves.push_back(v.sClave);
  std::vector<std::int32_t> oValores;
  oValores.reserve(oPlan.Puntos() * oRangos.size());
  // Points are the outer loop, so a point's integers lie together: with 3 keys, key 1 of point 2
  // is at 2 * 3 + 1 = 7.
  for (std::uint64_t p = 0; p < oPlan.Puntos(); ++p) {
    for (std::size_t i = 0; i < oRangos.size(); ++i) {
      oValores.push_back(
          sb::EnteroDeUnidad(oPlan.Coordenada(p, i), oRangos[i].iDesde, oRangos[i].iHasta));
    }
  }
  return Diseno::Tabla(std::move(sClaves), std::move(oValores));
}

// The comma is written even without a value, so a missing figure leaves an empty field and the
// later columns stay in place.
void Campo(std::string& s, const std::optional<double>& o) {
  s += ',';
  if (o) AgregarDecimal(s, *o);
}

// The note column's words: a file's, the same in every language.
std::string Nota(sb::Calidad e, bool bSobol) {
  // None of these notes holds a comma, so the field needs no quotes.
  switch (e) {
    case sb::Calidad::kBien: return "";
    case sb::Calidad::kPocasFilas: return bSobol ? "too few base rows" : "too few trajectories";
    case sb::Calidad::kSinVarianza: return "no variance";
  }
  return "";
}

// The same note on a picture, in the reader's language.
std::string NotaDeLamina(sb::Calidad e, bool bSobol) {
  switch (e) {
    case sb::Calidad::kBien: return "";
    case sb::Calidad::kPocasFilas:
      return bSobol ? Tr("too few base rows") : Tr("too few trajectories");
    case sb::Calidad::kSinVarianza: return Tr("no variance");
  }
  return "";
}

std::string Usadas(std::uint64_t iUsadas, std::uint64_t iOmitidas, bool bSobol) {
  return bSobol ? Tr("{0} base rows used, {1} left out (refused, out of memory or without the "
                     "figure)",
                     iUsadas, iOmitidas)
                : Tr("{0} trajectories used, {1} left out (refused, out of memory or without the "
                     "figure)",
                     iUsadas, iOmitidas);
}

}  // namespace

std::string CabeceraDeSensibilidad(bool bSobol) {
  // The columns between key and n, six for Sobol' and five for Morris, must keep the number and
  // order that CamposDeSobol and CamposDeMorris write.
  return bSobol ? "response,key,S1,S1_low,S1_high,ST,ST_low,ST_high,n,note\n"
                : "response,key,mu,mu_star,sigma,mu_star_low,mu_star_high,n,note\n";
}

std::optional<Sensibilidad> Sensibilidad::Crear(const OpcionesDeExperimento& e,
                                                std::string& sError) {
  Sensibilidad o;
  o.oRangos_ = e.oVariaciones;
  o.iRemuestras_ = e.oRemuestras.value_or(kRemuestrasPorOmision);
  // This one seed serves both the plan and the resampling in Estimar, so the same options give the
  // same design and streams.
  o.iSemilla_ = e.oSemillaDiseno.value_or(0);
  const std::size_t k = o.oRangos_.size();
  std::uint64_t iPuntos = 0;
  if (e.oSobol) {
    o.oSaltelli_ = sb::PlanSaltelli::Crear(k, *e.oSobol, o.iSemilla_, sError);
    if (!o.oSaltelli_) return std::nullopt;
    iPuntos = o.oSaltelli_->Puntos();
  } else {
    // Without oSobol, oMorris must hold a value, as it is read here unchecked.
    o.oMorris_ = sb::PlanMorris::Crear(k, *e.oMorris, e.oNiveles.value_or(kNivelesPorOmision),
                                       o.iSemilla_, sError);
    if (!o.oMorris_) return std::nullopt;
    iPuntos = o.oMorris_->Puntos();
  }
  o.oPuntos_ = o.oSaltelli_ ? Enteros(*o.oSaltelli_, o.oRangos_) : Enteros(*o.oMorris_, o.oRangos_);
  // Sized now because Anotar writes by index; a point that is never noted stays without a value.
  for (sb::Respuestas& r : o.oRespuestas_) r.assign(iPuntos, std::nullopt);
  return o;
}

Resultado HacerSensibilidad(const OpcionesDeExperimento& e, std::optional<Sensibilidad>& o) {
  const std::string sMetodo = e.oSobol ? "--sobol" : "--morris";
  const std::size_t k = e.oVariaciones.size();
  // N(k + 2) or R(k + 1) points, counted without wrapping before any is made.
  const long double fPuntos = static_cast<long double>(e.oSobol ? *e.oSobol : *e.oMorris) *
                              static_cast<long double>(k + (e.oSobol ? 2 : 1));
  if (fPuntos > static_cast<long double>(kMaxPuntosDeSensibilidad)) {
    // A value of 2^64 or more cannot be converted to 64 bits, so the count is shown only below
    // that.
    const bool bCabe = fPuntos < 0x1p64L;
    return Fallo(Estado::kRechazado, sMetodo,
                 bCabe ? Tr("{0} points; at most {1}", static_cast<std::uint64_t>(fPuntos),
                            kMaxPuntosDeSensibilidad)
                       : Tr("more than 2^64 points; at most {0}", kMaxPuntosDeSensibilidad));
  }
  // Each point's integers and responses, and the plan's coordinates (a
  // Sobol' base row's 2k, a Morris trajectory's three numbers a key).
  const auto iPuntos = static_cast<std::uint64_t>(fPuntos);
  // For 1024 Sobol' base rows and 3 keys, the integers take 5120 * 12 = 61440 bytes and the
  // coordinates 1024 * 6 * 8 = 49152; the responses come on top.
  const std::uint64_t iBytes =
      iPuntos * (4 * k + sizeof(std::optional<double>) * kRespuestas.size()) +
      (e.oSobol ? *e.oSobol * 2 * k * 8 : *e.oMorris * k * 10);
  // Asked before Crear, which is where the tables are allocated.
  if (Resultado x = CabeElDiseno(sMetodo, iBytes, MemoriaDisponible()); !x.Bien()) return x;
  std::string sError;
  o = Sensibilidad::Crear(e, sError);
  if (!o) return Fallo(Estado::kRechazado, sMetodo, sError);
  return {};
}

void Sensibilidad::Anotar(std::uint64_t iPunto, const Agregado& a) {
  const ValoresDeRespuesta v = a.Respuestas();
  // Turns a point's row of responses into one entry in each response's column, the shape the
  // estimators take. iPunto must be a point of the plan; noting it again replaces what it had.
  for (std::size_t r = 0; r < v.size(); ++r) oRespuestas_[r][iPunto] = v[r];
}

Indices Sensibilidad::Estimar() const {
  Indices o;
  for (std::size_t r = 0; r < kRespuestas.size(); ++r) {
    // A response has a stream of its own, fixed by the seed and its position, so its resampling
    // does not depend on how many draws another one used.
    const GeneradorDeDiseno oAzar = GeneradorDeDiseno::Flujo(iSemilla_, r + 1);
    if (oSaltelli_) {
      o.oSobol.push_back(sb::EstimarSobol(oSaltelli_->Claves(), oSaltelli_->Filas(),
                                          oRespuestas_[r], iRemuestras_, oAzar));
    } else {
      o.oMorris.push_back(sb::EstimarMorris(*oMorris_, oRespuestas_[r], iRemuestras_, oAzar));
    }
  }
  return o;
}

namespace {

// A key's fields after "response,key": the indices (empty when there are
// none), n and the note.
std::string CamposDeSobol(const sb::EstimacionSobol& e, std::size_t i) {
  std::string s;
  // The estimate's keys are read only when its quality is good; otherwise the fields are left
  // empty and the note says why.
  if (e.eCalidad == sb::Calidad::kBien) {
    const sb::IndiceSobol& x = e.oClaves[i];
    Campo(s, x.fS1);
    // An index may come without its interval, and then both bounds are empty beside a value that
    // is still written.
    Campo(s, x.oS1 ? std::optional(x.oS1->fBajo) : std::nullopt);
    Campo(s, x.oS1 ? std::optional(x.oS1->fAlto) : std::nullopt);
    Campo(s, x.fST);
    Campo(s, x.oST ? std::optional(x.oST->fBajo) : std::nullopt);
    Campo(s, x.oST ? std::optional(x.oST->fAlto) : std::nullopt);
  } else {
    // Six empty fields, one comma before each, as Campo would write them; the comma before n is
    // added below.
    s += ",,,,,,";
  }
  return s + ',' + std::to_string(e.iUsadas) + ',' + Nota(e.eCalidad, true);
}

std::string CamposDeMorris(const sb::EstimacionMorris& e, std::size_t i) {
  std::string s;
  // Here the bounds belong to mu_star and come after sigma, as in the header.
  if (e.eCalidad == sb::Calidad::kBien) {
    const sb::EfectoMorris& x = e.oClaves[i];
    Campo(s, x.fMu);
    Campo(s, x.fMuEstrella);
    Campo(s, x.fSigma);
    Campo(s, x.oMuEstrella ? std::optional(x.oMuEstrella->fBajo) : std::nullopt);
    Campo(s, x.oMuEstrella ? std::optional(x.oMuEstrella->fAlto) : std::nullopt);
  } else {
    s += ",,,,,";
  }
  return s + ',' + std::to_string(e.iUsadas) + ',' + Nota(e.eCalidad, false);
}

}  // namespace

std::string Sensibilidad::Csv(const Indices& oIndices) const {
  // oIndices must come from Estimar on this same object: the branch follows the plan held here and
  // indexes the matching vector. A response without a usable estimate still gets a line for each
  // key.
  std::string s = CabeceraDeSensibilidad(EsSobol());
  for (std::size_t r = 0; r < kRespuestas.size(); ++r) {
    for (std::size_t i = 0; i < oRangos_.size(); ++i) {
      s += std::string(kRespuestas[r]) + ',' + oRangos_[i].sClave;
      s +=
          EsSobol() ? CamposDeSobol(oIndices.oSobol[r], i) : CamposDeMorris(oIndices.oMorris[r], i);
      s += '\n';
    }
  }
  return s;
}

namespace {

std::optional<viz::Tramo> Tramo(const std::optional<sb::Intervalo>& o) {
  if (!o) return std::nullopt;
  return viz::Tramo{o->fBajo, o->fAlto};
}

std::string TextoDeSemillas(const viz::Rotulo& r) {
  return r.iSemillas == 1 ? Tr("seed {0}", r.iSemilla)
                          : Tr("seeds {0} to {1} at every point", r.iSemilla,
                               r.iSemilla + static_cast<std::int64_t>(r.iSemillas) - 1);
}

}  // namespace

std::string Sensibilidad::Svg(const Indices& oIndices, const viz::Rotulo& r) const {
  if (EsSobol()) {
    std::vector<viz::PanelDeSobol> oPaneles;
    for (std::size_t k = 0; k < kRespuestas.size(); ++k) {
      const sb::EstimacionSobol& e = oIndices.oSobol[k];
      viz::PanelDeSobol p{
          kRespuestas[k], Usadas(e.iUsadas, e.iOmitidas, true), NotaDeLamina(e.eCalidad, true), {}};
      // Keys by ST, largest first; ties in the design's order.
      std::vector<std::size_t> oOrden(e.oClaves.size());
      // Positions are sorted, not the estimates, so that i still finds its key in oRangos_: totals
      // of 0.2, 0.7, 0.2 give the order 1, 0, 2.
      std::iota(oOrden.begin(), oOrden.end(), 0);
      std::stable_sort(oOrden.begin(), oOrden.end(), [&e](std::size_t a, std::size_t b) {
        return e.oClaves[a].fST > e.oClaves[b].fST;
      });
      for (const std::size_t i : oOrden) {
        const sb::IndiceSobol& x = e.oClaves[i];
        p.oClaves.push_back({oRangos_[i].sClave, x.fS1, x.fST, Tramo(x.oS1), Tramo(x.oST)});
      }
      oPaneles.push_back(std::move(p));
    }
    return viz::GraficoDeSobol(
        oPaneles,
        Tr("N = {0} base rows over {1} keys, {2} points, {3}", oSaltelli_->Filas(), oRangos_.size(),
           oSaltelli_->Puntos(), TextoDeSemillas(r)),
        r);
  }
  std::vector<viz::PanelDeMorris> oPaneles;
  for (std::size_t k = 0; k < kRespuestas.size(); ++k) {
    const sb::EstimacionMorris& e = oIndices.oMorris[k];
    viz::PanelDeMorris p{
        kRespuestas[k], Usadas(e.iUsadas, e.iOmitidas, false), NotaDeLamina(e.eCalidad, false), {}};
    // Unlike the Sobol' panels, these keep the keys in the design's order.
    for (std::size_t i = 0; i < e.oClaves.size(); ++i) {
      const sb::EfectoMorris& x = e.oClaves[i];
      p.oClaves.push_back({oRangos_[i].sClave, x.fMuEstrella, x.fSigma, Tramo(x.oMuEstrella)});
    }
    oPaneles.push_back(std::move(p));
  }
  return viz::GraficoDeMorris(
      oPaneles,
      Tr("R = {0} trajectories over {1} keys, {2} levels, {3}", oMorris_->Trayectorias(),
         oRangos_.size(), oMorris_->Niveles(), TextoDeSemillas(r)),
      r);
}

}  // namespace quimeral::lab
