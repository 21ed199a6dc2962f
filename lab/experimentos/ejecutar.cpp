#include "lab/experimentos/ejecutar.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "archivos/archivo.h"
#include "lab/barridos/barrido.h"
#include "lab/corridas/correr.h"
#include "lab/experimentos/agregado.h"
#include "lab/experimentos/corrida.h"
#include "lab/experimentos/curvas.h"
#include "lab/experimentos/dibujo.h"
#include "lab/experimentos/diseno.h"
#include "lab/experimentos/filas.h"
#include "lab/experimentos/hasta_ic.h"
#include "lab/experimentos/manifiesto.h"
#include "lab/experimentos/plan.h"
#include "lab/experimentos/progreso.h"
#include "lab/experimentos/reanudar.h"
#include "lab/experimentos/sensibilidad.h"
#include "random/reloj.h"

namespace quimeral::lab {

namespace {

Resultado HacerSensibilidad(const OpcionesDeExperimento& e, std::optional<Sensibilidad>& o) {
  std::string sError;
  o = Sensibilidad::Crear(e, sError);
  if (!o) return Fallo(Estado::kRechazado, e.oSobol ? "--sobol" : "--morris", sError);
  return {};
}

}  // namespace

Resultado HacerDiseno(const OpcionesDeExperimento& e, Diseno& d) {
  std::string sError;
  std::optional<Diseno> o;
  if (e.Sensibilidad()) {
    std::optional<Sensibilidad> oSensibilidad;
    if (Resultado x = HacerSensibilidad(e, oSensibilidad); !x.Bien()) return x;
    o = oSensibilidad->Puntos();
  } else if (!e.sDiseno.empty()) {
    std::ifstream oArchivo(e.sDiseno, std::ios::binary);
    std::ostringstream oTexto;
    oTexto << oArchivo.rdbuf();
    if (!oArchivo) {
      return Fallo(Estado::kRechazado, "--design " + e.sDiseno, "no se pudo leer el archivo");
    }
    o = LeerDisenoCsv(oTexto.str(), sError);
    if (!o) return Fallo(Estado::kRechazado, "--design " + e.sDiseno, sError);
  } else if (e.oMuestra) {
    o = MuestraLatina(e.oVariaciones, *e.oMuestra, e.oSemillaDiseno.value_or(0), sError);
    if (!o) return Fallo(Estado::kRechazado, "--sample", sError);
  } else {
    o = Diseno::Rejilla(e.oVariaciones);
  }
  d = std::move(*o);
  return {};
}

namespace {

Resultado MostrarDiseno(const Diseno& d) {
  Archivo oSalida;
  if (Resultado r = oSalida.Abrir("-"); !r.Bien()) return r;
  oSalida.Escribir(CabeceraDeDiseno(d));
  for (std::uint64_t p = 0; p < d.Puntos(); ++p) oSalida.Escribir(FilaDeDiseno(d, p));
  return oSalida.Cerrar();
}

Resultado ElegirSemillas(const PedidoDeExperimento& o, const std::string& sManifiesto, Plan& p) {
  const OpcionesDeExperimento& e = o.oExperimento;
  std::optional<std::uint64_t> oSemilla = o.oSemilla;
  if (!oSemilla && e.bReanudar) {
    // A resumed experiment seeded from the clock goes on with its seeds.
    std::ifstream oArchivo(sManifiesto, std::ios::binary);
    std::ostringstream oTexto;
    oTexto << oArchivo.rdbuf();
    oSemilla = SemillaDeManifiesto(oTexto.str());
  }
  p.iSemilla =
      oSemilla ? *oSemilla : static_cast<std::uint32_t>(Segundos(RelojDelSistema().Milisegundos()));
  p.iReplicas = o.oReplicas.value_or(1);
  if (p.iSemilla + p.iReplicas - 1 > 0xFFFFFFFFU) {
    return Fallo(Estado::kRechazado, "--replicates",
                 std::to_string(p.iReplicas) + " semillas desde " + std::to_string(p.iSemilla) +
                     " pasan de la ultima semilla, 4294967295");
  }
  AvisarSemillasAltas(p.iSemilla, p.iReplicas);
  const std::uint64_t P = p.oDiseno.Puntos();
  if (P > std::numeric_limits<std::uint64_t>::max() / p.iReplicas) {
    return Fallo(Estado::kRechazado, "--replicates",
                 "los puntos por las replicas pasan de 2^64 corridas");
  }
  const std::uint64_t R = P * p.iReplicas;
  p.iDesde = Corte(R, o.oFragmento.iIndice, o.oFragmento.iTotal);
  p.iHasta = Corte(R, o.oFragmento.iIndice + 1, o.oFragmento.iTotal);
  return {};
}

// Where a resumed experiment takes up each of its files.
struct Retoma {
  std::uint64_t iFilas = 0;          // rows already in the rows file
  std::uint64_t iPuntoAgregado = 0;  // the first point whose aggregate row is missing
  std::uint64_t iPuntoCurvas = 0;    // the first point whose curves may be missing
  bool bFilas = false, bAgregado = false, bCurvas = false;  // written on at their ends
};

Resultado Negar(const std::string& sRuta, const std::string& sPorque) {
  return Fallo(Estado::kRechazado, "--resume " + sRuta, sPorque);
}

// r's lines, then those of what failed after it.
Resultado Junto(Resultado r, Resultado oDespues) {
  if (r.Bien()) return oDespues;
  r.eEstado = oDespues.eEstado;
  for (std::string& s : oDespues.sMotivos) r.sMotivos.push_back(std::move(s));
  return r;
}

// A file taken up: what was found in it, and what failed. A file that could
// not be cut is still looked at, so what else is wrong with it is said too.
struct Retomado {
  std::optional<Escaneo> oEscaneo;
  Resultado oResultado;
};

// A file that must start with sCabecera: cut after its last complete line.
// No scan when it is missing or holds nothing complete (written anew).
Retomado RetomarArchivo(const std::string& sRuta, const std::string& sCabecera) {
  if (!Existe(sRuta)) return {};
  std::optional<Escaneo> e = Escanear(sRuta);
  if (!e) return {std::nullopt, Negar(sRuta, "no se pudo leer")};
  if (e->iLineas == 0) return {};
  if (e->sPrimera + "\n" != sCabecera) {
    return {std::nullopt, Negar(sRuta, "su cabecera no es la de este experimento: " + e->sPrimera)};
  }
  std::string sMotivo;
  if (!Recortar(sRuta, e->iFin, sMotivo)) {
    return {std::move(e), Negar(sRuta, "no se pudo recortar: " + sMotivo)};
  }
  return {std::move(e), {}};
}

// The point a file's last line names; none when it names none.
std::optional<std::uint64_t> PuntoDeLinea(const std::string& sLinea) {
  const std::size_t iComa = sLinea.find(',');
  if (iComa == std::string::npos) return std::nullopt;
  std::uint64_t v = 0;
  const char* pFin = sLinea.data() + iComa;
  const auto [q, ec] = std::from_chars(sLinea.data(), pFin, v);
  if (ec != std::errc() || q != pFin) return std::nullopt;
  return v;
}

Resultado MismoManifiesto(const std::string& sSalida, const std::string& sManifiesto,
                          const std::string& sEste) {
  std::ifstream oArchivo(sManifiesto, std::ios::binary);
  if (!oArchivo) {
    return Negar(sSalida, "no tiene manifiesto (" + sManifiesto +
                              "), que dice de que experimento son sus filas");
  }
  std::ostringstream oTexto;
  oTexto << oArchivo.rdbuf();
  if (const std::string s = DiferenciaDeManifiestos(oTexto.str(), sEste); !s.empty()) {
    return Negar(sSalida,
                 "tiene filas de otro experimento (" + sManifiesto + " frente a este: " + s + ")");
  }
  return {};
}

Resultado RetomarFilas(const std::string& sRuta, const Plan& p, Retoma& r) {
  auto [f, oError] = RetomarArchivo(sRuta, CabeceraDeFilas(p.oDiseno.Claves()));
  if (!f) return oError;
  r.bFilas = true;
  r.iFilas = f->iLineas - 1;
  if (r.iFilas == 0) return oError;
  const std::optional<FilaDeCorrida> oUltima = LeerFila(f->sUltima, p.piCampos.size());
  const std::uint64_t i = p.iDesde + r.iFilas - 1;
  if (r.iFilas > p.iHasta - p.iDesde || !oUltima || oUltima->iPunto != p.Punto(i) ||
      oUltima->oFiguras.iSemilla != p.Semilla(i)) {
    return Junto(std::move(oError),
                 Negar(sRuta, "su ultima fila no es una de este experimento: " + f->sUltima));
  }
  return oError;
}

Resultado RetomarAgregado(const std::string& sRuta, const Plan& p, Retoma& r) {
  auto [f, oError] = RetomarArchivo(sRuta, CabeceraDeAgregado(p.oDiseno.Claves()));
  if (!f) return oError;
  r.bAgregado = true;
  r.iPuntoAgregado += f->iLineas - 1;
  if (f->iLineas > 1 && PuntoDeLinea(f->sUltima) != r.iPuntoAgregado - 1) {
    return Junto(std::move(oError),
                 Negar(sRuta, "su ultima fila no es una de este experimento: " + f->sUltima));
  }
  return oError;
}

Resultado RetomarCurvas(const std::string& sRuta, Retoma& r) {
  auto [f, oError] = RetomarArchivo(sRuta, kCabeceraDeCurvas);
  if (!f) return oError;
  r.bCurvas = true;
  if (f->iLineas == 1) return oError;
  // The last point's curve may be cut short: it is written again.
  const std::optional<std::uint64_t> oPunto = PuntoDeLinea(f->sUltima);
  if (!oPunto) {
    return Junto(std::move(oError),
                 Negar(sRuta, "su ultima fila no es una de este experimento: " + f->sUltima));
  }
  r.iPuntoCurvas = *oPunto;
  std::string sMotivo;
  if (!Recortar(sRuta, f->iInicioDelUltimoGrupo, sMotivo)) {
    return Junto(std::move(oError), Negar(sRuta, "no se pudo recortar: " + sMotivo));
  }
  return oError;
}

Resultado Retomar(const OpcionesDeExperimento& e, const Plan& p, const std::string& sManifiesto,
                  const std::string& sEste, Retoma& r) {
  r.iPuntoAgregado = r.iPuntoCurvas = p.Punto(p.iDesde);
  if (!e.bReanudar || !Existe(e.sSalida)) return {};
  if (Resultado x = MismoManifiesto(e.sSalida, sManifiesto, sEste); !x.Bien()) return x;
  if (Resultado x = RetomarFilas(e.sSalida, p, r); !x.Bien()) return x;
  if (!e.sAgregado.empty()) {
    if (Resultado x = RetomarAgregado(e.sAgregado, p, r); !x.Bien()) return x;
  }
  if (!e.sCurvas.empty()) return RetomarCurvas(e.sCurvas, r);
  return {};
}

std::string ResumenDeExperimento(const PedidoDeExperimento& o, const Plan& p, const Totales& t,
                                 double fSegundos) {
  const OpcionesDeExperimento& e = o.oExperimento;
  nlohmann::ordered_json oAjustes = nlohmann::ordered_json::object();
  for (const Clave& c : kClaves) oAjustes[std::string(c.sNombre)] = p.oBase.*c.pCampo;
  nlohmann::ordered_json oSet = nlohmann::ordered_json::array();
  for (const auto& [sClave, iValor] : o.oAjustes)
    oSet.push_back(sClave + "=" + std::to_string(iValor));
  nlohmann::ordered_json oDiseno;
  oDiseno["kind"] = !e.sDiseno.empty() ? "file"
                    : e.oMuestra       ? "sample"
                    : e.oSobol         ? "sobol"
                    : e.oMorris        ? "morris"
                                       : "grid";
  oDiseno["keys"] = p.oDiseno.Claves();
  oDiseno["points"] = p.oDiseno.Puntos();
  if (!e.sDiseno.empty()) oDiseno["file"] = e.sDiseno;
  if (e.oSobol) oDiseno["base_rows"] = *e.oSobol;
  if (e.oMorris) oDiseno["trajectories"] = *e.oMorris;
  if (e.oMorris) oDiseno["levels"] = e.oNiveles.value_or(4);
  if (e.oMuestra || e.Sensibilidad()) oDiseno["design_seed"] = e.oSemillaDiseno.value_or(0);
  oDiseno["hash"] = HuellaDeDiseno(p.oDiseno);
  nlohmann::ordered_json j;
  j["version"] = QUIMERAL_VERSION;
  j["settings_file"] = o.sArchivo;
  j["settings"] = oAjustes;
  j["set"] = oSet;
  j["design"] = oDiseno;
  j["first_seed"] = p.iSemilla;
  j["replicates"] = p.iReplicas;
  j["shard"] = std::to_string(o.oFragmento.iIndice) + "/" + std::to_string(o.oFragmento.iTotal);
  j["runs"] = t.iBien + t.iRechazadas + t.iSinMemoria;
  j["runs_ok"] = t.iBien;
  j["runs_refused"] = t.iRechazadas;
  j["runs_memory"] = t.iSinMemoria;
  j["refused_points"] = t.iPuntosRechazados;
  j["seconds"] = fSegundos;
  return j.dump() + "\n";
}

Resultado Abrir(Archivo& a, const std::string& sRuta, bool bAlFinal, const std::string& sCabecera) {
  if (sRuta.empty()) return {};
  if (Resultado x = a.Abrir(sRuta, bAlFinal); !x.Bien()) return x;
  if (!bAlFinal) a.Escribir(sCabecera);
  return a.Vaciar();
}

// The manifest of a new rows file, then every file asked for, each with
// its header unless it is being resumed.
Resultado AbrirSalidas(const PedidoDeExperimento& o, const Plan& p, const Retoma& r,
                       const std::string& sManifiesto, Salidas& s) {
  const OpcionesDeExperimento& e = o.oExperimento;
  if (!e.sSalida.empty() && e.sSalida != "-" && !r.bFilas) {
    Archivo a;
    if (Resultado x = a.Abrir(e.sSalida + ".manifest"); !x.Bien()) return x;
    a.Escribir(sManifiesto);
    if (Resultado x = a.Cerrar(); !x.Bien()) return x;
  }
  const std::vector<std::string>& sClaves = p.oDiseno.Claves();
  const std::string sFilas = e.sSalida.empty() ? "-" : e.sSalida;
  for (const auto& [pArchivo, sRuta, bAlFinal, sCabecera] :
       {std::tuple{&s.oFilas, &sFilas, r.bFilas, CabeceraDeFilas(sClaves)},
        std::tuple{&s.oAgregado, &e.sAgregado, r.bAgregado, CabeceraDeAgregado(sClaves)},
        std::tuple{&s.oCurvas, &e.sCurvas, r.bCurvas, std::string(kCabeceraDeCurvas)},
        std::tuple{&s.oResumen, &o.sResumen, false, std::string()},
        std::tuple{&s.oSensibilidad, &e.sSensibilidad, false, std::string()},
        std::tuple{&s.oGrafico, &o.sGrafico, false, std::string()}}) {
    if (Resultado x = Abrir(*pArchivo, *sRuta, bAlFinal, sCabecera); !x.Bien()) return x;
  }
  return {};
}

// Takes the runs in order on the calling thread: rows, each point's
// aggregate row and curves once its last run is in, and progress.
class Recogida {
 public:
  Recogida(const PedidoDeExperimento& o, const Plan& p, const Retoma& r, Salidas& s,
           Dibujo* pDibujo, Sensibilidad* pSensibilidad)
      : p_(p),
        r_(r),
        s_(s),
        pDibujo_(pDibujo),
        pSensibilidad_(pSensibilidad),
        oAvisador_(o.oExperimento.eProgreso) {
    oAvance_.iTotal = p.iHasta - p.iDesde;
    oAvance_.iPuntos = p.iHasta == p.iDesde ? 0 : p.Punto(p.iHasta - 1) - p.Punto(p.iDesde) + 1;
  }

  // Run i; a failure when the experiment must stop.
  Resultado Tomar(std::uint64_t i, const Corrida& c) {
    const std::uint64_t iPunto = p_.Punto(i);
    if (i == p_.iDesde || iPunto != iPunto_) Empezar(iPunto);
    FilaDeCorrida f{iPunto, oValores_, c.eEstado, c.oFiguras};
    oTotales_.Contar(p_, iPunto, c, bAvisado_);
    if (i >= p_.iDesde + r_.iFilas) {
      if (Resultado x = EntregarFila(s_, f); !x.Bien()) return x;
      ++oAvance_.iHechas;
    }
    oAgregado_.Anotar(f);
    if (c.eEstado == EstadoDeCorrida::kBien && p_.bCurvas) oCurvas_.Anotar(c.oFiguras, c.oMuertes);
    if (i + 1 == p_.iHasta || p_.Punto(i + 1) != iPunto) {
      if (Resultado x = Cerrar(iPunto); !x.Bien()) return x;
      oAvance_.iPuntosHechos = iPunto - p_.Punto(p_.iDesde) + 1;
    }
    oAvisador_.Anotar(oAvance_);
    return {};
  }

  void Terminar() { oAvisador_.Terminar(oAvance_); }
  const Totales& Cuentas() const { return oTotales_; }
  // Runs already in the rows count as done from the start.
  void Adelantar(std::uint64_t iHechas, std::uint64_t iPuntos) {
    oAvance_.iHechas += iHechas;
    oAvance_.iPuntosHechos += iPuntos;
  }

 private:
  void Empezar(std::uint64_t iPunto) {
    iPunto_ = iPunto;
    oValores_ = p_.Valores(iPunto);
    oAgregado_ = Agregado();
    oCurvas_ = Curvas();
    bAvisado_ = false;
  }

  Resultado Cerrar(std::uint64_t iPunto) {
    if (pDibujo_ != nullptr) pDibujo_->Anotar(iPunto, oAgregado_, oCurvas_);
    if (pSensibilidad_ != nullptr) pSensibilidad_->Anotar(iPunto, oAgregado_);
    if (s_.oAgregado.Abierto() && iPunto >= r_.iPuntoAgregado) {
      s_.oAgregado.Escribir(oAgregado_.Fila(iPunto, oValores_));
      if (Resultado x = s_.oAgregado.Vaciar(); !x.Bien()) return x;
    }
    if (s_.oCurvas.Abierto() && iPunto >= r_.iPuntoCurvas && oCurvas_.Corridas() > 0) {
      oCurvas_.Escribir(iPunto, p_.oTope.value_or(oCurvas_.Ultima()),
                        [this](std::string_view s) { s_.oCurvas.Escribir(s); });
      return s_.oCurvas.Vaciar();
    }
    return {};
  }

  const Plan& p_;
  const Retoma& r_;
  Salidas& s_;
  Dibujo* pDibujo_;              // none when no picture is asked for
  Sensibilidad* pSensibilidad_;  // none when no indices are asked for
  Avisador oAvisador_;
  Avance oAvance_;
  Totales oTotales_;
  std::uint64_t iPunto_ = 0;
  std::vector<std::int32_t> oValores_;
  Agregado oAgregado_;
  Curvas oCurvas_;
  bool bAvisado_ = false;
};

// The runs in point order; on a resume, from where the files need them.
Resultado CorrerEnOrden(const PedidoDeExperimento& o, const Plan& p, const Retoma& r,
                        std::size_t iHilos, Salidas& s, Totales& t, Dibujo* pDibujo,
                        Sensibilidad* pSensibilidad) {
  // Runs whose rows are in are run again only as far as the aggregate or
  // the curves still need them.
  std::uint64_t iPrimera = p.iDesde + r.iFilas;
  if (s.oAgregado.Abierto()) iPrimera = std::min(iPrimera, p.PrimeraDe(r.iPuntoAgregado));
  if (s.oCurvas.Abierto()) iPrimera = std::min(iPrimera, p.PrimeraDe(r.iPuntoCurvas));
  // A picture and the indices need every point.
  if (pDibujo != nullptr || pSensibilidad != nullptr) iPrimera = p.iDesde;
  Recogida oRecogida(o, p, r, s, pDibujo, pSensibilidad);
  // The points before the one of the first missing row are done.
  oRecogida.Adelantar(r.iFilas, p.Punto(p.iDesde + r.iFilas) - p.Punto(p.iDesde));
  const auto Hacer = [&p, iPrimera](std::uint64_t i) {
    const std::uint64_t r = iPrimera + i;
    return p.Correr(p.Punto(r), r % p.iReplicas);
  };
  const auto Tomar = [&oRecogida, iPrimera](std::uint64_t i, const Corrida& c) {
    return oRecogida.Tomar(iPrimera + i, c);
  };
  Resultado x = Recorrer(p.iHasta - iPrimera, iHilos, Hacer, Tomar);
  oRecogida.Terminar();
  t = oRecogida.Cuentas();
  return x;
}

}  // namespace

namespace {

// The experiment of p, whose settings and design are made, from where its
// files (opened here, or by the caller: pEnMemoria) need it; with
// pSensibilidad, the design is its points and it gathers their responses.
Resultado EjecutarPlan(const PedidoDeExperimento& o, Plan& p, std::uint32_t iNucleos,
                       Salidas* pEnMemoria, std::chrono::steady_clock::time_point tInicio,
                       Sensibilidad* pSensibilidad = nullptr) {
  const OpcionesDeExperimento& e = o.oExperimento;
  for (const std::string& c : p.oDiseno.Claves()) p.piCampos.push_back(IndiceClave(c));
  Dibujo oDibujo(p, e);
  // A sensitivity design's picture is of its indices.
  Dibujo* pDibujo = o.sGrafico.empty() || pSensibilidad != nullptr ? nullptr : &oDibujo;
  if (e.sSensibilidad.empty() && o.sGrafico.empty()) pSensibilidad = nullptr;
  p.bCurvas = !e.sCurvas.empty() || (pDibujo != nullptr && oDibujo.NecesitaCurvas());
  p.oTope = o.oMaxCiclos;
  const std::string sManifiesto = e.sSalida + ".manifest";
  if (Resultado x = ElegirSemillas(o, sManifiesto, p); !x.Bien()) return x;

  Planilla oPlanilla{p.oBase,     o.oAjustes,   &p.oDiseno, p.iSemilla,
                     p.iReplicas, o.oFragmento, e.oAnchoIc};
  const std::string sManifiestoEste = TextoDeManifiesto(oPlanilla);
  Retoma r;
  Salidas oArchivos;
  if (pEnMemoria == nullptr) {
    if (Resultado x = Retomar(e, p, sManifiesto, sManifiestoEste, r); !x.Bien()) return x;
    if (Resultado x = AbrirSalidas(o, p, r, sManifiestoEste, oArchivos); !x.Bien()) return x;
  } else {
    r.iPuntoAgregado = r.iPuntoCurvas = p.Punto(p.iDesde);
    if (pEnMemoria->oAgregado.Abierto()) {
      pEnMemoria->oAgregado.Escribir(CabeceraDeAgregado(p.oDiseno.Claves()));
    }
    if (pEnMemoria->oCurvas.Abierto()) pEnMemoria->oCurvas.Escribir(kCabeceraDeCurvas);
  }
  Salidas& s = pEnMemoria != nullptr ? *pEnMemoria : oArchivos;

  const std::size_t iHilos = o.iHilos != 0 ? o.iHilos : iNucleos;
  Totales t;
  if (Resultado x = e.oAnchoIc ? CorrerHastaIc(p, *e.oAnchoIc, iHilos, e.eProgreso, s, t, pDibujo)
                               : CorrerEnOrden(o, p, r, iHilos, s, t, pDibujo, pSensibilidad);
      !x.Bien()) {
    return x;
  }
  if (s.oResumen.Abierto()) {
    const double f =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - tInicio).count();
    s.oResumen.Escribir(ResumenDeExperimento(o, p, t, f));
  }
  const viz::Rotulo oRotulo{o.sArchivo, static_cast<std::int64_t>(p.iSemilla), p.iReplicas};
  if (pDibujo != nullptr) s.oGrafico.Escribir(pDibujo->Svg(oRotulo));
  if (pSensibilidad != nullptr) {
    const Indices oIndices = pSensibilidad->Estimar();
    if (s.oSensibilidad.Abierto()) s.oSensibilidad.Escribir(pSensibilidad->Csv(oIndices));
    if (s.oGrafico.Abierto()) s.oGrafico.Escribir(pSensibilidad->Svg(oIndices, oRotulo));
  }
  for (Archivo* a :
       {&s.oFilas, &s.oAgregado, &s.oCurvas, &s.oResumen, &s.oSensibilidad, &s.oGrafico}) {
    if (Resultado x = a->Cerrar(); !x.Bien()) return x;
  }
  return {};
}

}  // namespace

Resultado EjecutarDiseno(const PedidoDeExperimento& o, std::uint32_t iNucleos) {
  const auto tInicio = std::chrono::steady_clock::now();
  Plan p;
  if (Resultado x = LeerAjustes(o, p.oBase); !x.Bien()) return x;
  std::optional<Sensibilidad> oSensibilidad;
  if (o.oExperimento.Sensibilidad()) {
    if (Resultado x = HacerSensibilidad(o.oExperimento, oSensibilidad); !x.Bien()) return x;
    p.oDiseno = oSensibilidad->Puntos();
  } else if (Resultado x = HacerDiseno(o.oExperimento, p.oDiseno); !x.Bien()) {
    return x;
  }
  if (o.oExperimento.bMostrarDiseno) return MostrarDiseno(p.oDiseno);
  return EjecutarPlan(o, p, iNucleos, nullptr, tInicio, oSensibilidad ? &*oSensibilidad : nullptr);
}

Resultado EjecutarEnMemoria(const PedidoDeExperimento& o, const Configuracion& oBase, Diseno oDiseno,
                            Salidas& s, std::uint32_t iNucleos) {
  const auto tInicio = std::chrono::steady_clock::now();
  Plan p;
  p.oBase = oBase;
  p.oDiseno = std::move(oDiseno);
  return EjecutarPlan(o, p, iNucleos, &s, tInicio);
}

namespace {

// "iTotalOrg=5,iTipMatEsp=3": a point's values with their keys.
std::string ValoresDe(const std::vector<std::string>& sClaves,
                      const std::vector<std::int32_t>& iValores) {
  std::string s;
  for (std::size_t k = 0; k < sClaves.size() && k < iValores.size(); ++k) {
    s += (k == 0 ? "" : ",") + sClaves[k] + "=" + std::to_string(iValores[k]);
  }
  return s;
}

// The rows of FILE point by point: oCabecera is given the header's keys,
// then oPunto each point's first row, its count of rows and its aggregate,
// once the point's last row is read. Merged shards hold each point's rows
// together, in point order.
using TomarCabecera = std::function<Resultado(const std::vector<std::string>&)>;
using TomarPunto = std::function<Resultado(std::uint64_t iLinea, const FilaDeCorrida& oPrimera,
                                           std::uint64_t iFilas, const Agregado& a)>;
Resultado RecorrerFilas(const std::string& sRuta, const TomarCabecera& oCabecera,
                        const TomarPunto& oPunto) {
  std::ifstream oArchivo;
  std::istream* pEntrada = &std::cin;
  if (sRuta != "-") {
    oArchivo.open(sRuta, std::ios::binary);
    if (!oArchivo) return Fallo(Estado::kArchivoIlegible, sRuta, "no se pudo abrir");
    pEntrada = &oArchivo;
  }
  const auto Mala = [&](std::uint64_t iLinea, const std::string& sPorque) {
    return Fallo(Estado::kRechazado, sRuta + ": linea " + std::to_string(iLinea), sPorque);
  };
  std::string sLinea;
  if (!std::getline(*pEntrada, sLinea)) return Mala(1, "no hay cabecera");
  const std::optional<std::vector<std::string>> sClaves = ClavesDeCabecera(sLinea);
  if (!sClaves) return Mala(1, "no es la cabecera de las filas de un experimento: " + sLinea);
  if (Resultado x = oCabecera(*sClaves); !x.Bien()) return x;
  std::optional<FilaDeCorrida> oPrimera;
  std::uint64_t iFilas = 0, iLinea = 2;
  Agregado oAgregado;
  for (; std::getline(*pEntrada, sLinea); ++iLinea) {
    if (sLinea.empty()) continue;
    std::optional<FilaDeCorrida> f = LeerFila(sLinea, sClaves->size());
    if (!f) return Mala(iLinea, "no es una fila del experimento: " + sLinea);
    if (oPrimera && f->iPunto != oPrimera->iPunto) {
      if (f->iPunto < oPrimera->iPunto)
        return Mala(iLinea, "los puntos no van en orden (une los fragmentos en orden)");
      if (Resultado x = oPunto(iLinea - 1, *oPrimera, iFilas, oAgregado); !x.Bien()) return x;
      oAgregado = Agregado();
      oPrimera.reset();
      iFilas = 0;
    }
    if (oPrimera && f->oValores != oPrimera->oValores) {
      // Rows of other designs under one point number would mix two points.
      return Mala(iLinea, "el punto " + std::to_string(f->iPunto) + " tiene otros valores que en " +
                              "sus filas anteriores (" + ValoresDe(*sClaves, f->oValores) +
                              " frente a " + ValoresDe(*sClaves, oPrimera->oValores) +
                              "): une fragmentos de un mismo experimento");
    }
    oAgregado.Anotar(*f);
    ++iFilas;
    if (!oPrimera) oPrimera = std::move(f);
  }
  if (oPrimera) return oPunto(iLinea - 1, *oPrimera, iFilas, oAgregado);
  return {};
}

}  // namespace

Resultado AgregarFilas(const PedidoDeExperimento& o) {
  const OpcionesDeExperimento& e = o.oExperimento;
  Archivo oSalida;
  const auto Cabecera = [&](const std::vector<std::string>& sClaves) {
    if (Resultado x = oSalida.Abrir(e.sAgregado.empty() ? "-" : e.sAgregado); !x.Bien()) return x;
    oSalida.Escribir(CabeceraDeAgregado(sClaves));
    return Resultado{};
  };
  const auto Punto = [&](std::uint64_t, const FilaDeCorrida& f, std::uint64_t, const Agregado& a) {
    oSalida.Escribir(a.Fila(f.iPunto, f.oValores));
    return Resultado{};
  };
  if (Resultado x = RecorrerFilas(e.sFilasAAgregar, Cabecera, Punto); !x.Bien()) return x;
  return oSalida.Cerrar();
}

Resultado SensibilidadDeFilas(const PedidoDeExperimento& o) {
  const OpcionesDeExperimento& e = o.oExperimento;
  std::optional<Sensibilidad> oSensibilidad;
  if (Resultado x = HacerSensibilidad(e, oSensibilidad); !x.Bien()) return x;
  const Diseno& d = oSensibilidad->Puntos();
  const auto Mala = [&](std::uint64_t iLinea, const std::string& sPorque) {
    return Fallo(Estado::kRechazado,
                 e.sFilasDeSensibilidad + (iLinea > 0 ? ": linea " + std::to_string(iLinea) : ""),
                 sPorque);
  };
  Archivo oIndices, oGrafico;
  const auto Cabecera = [&](const std::vector<std::string>& sClaves) {
    if (sClaves != d.Claves()) {
      return Mala(1, "sus claves no son las de los --vary de este diseno");
    }
    if (Resultado x = oIndices.Abrir(e.sSensibilidad.empty() ? "-" : e.sSensibilidad); !x.Bien()) {
      return x;
    }
    if (!o.sGrafico.empty()) return oGrafico.Abrir(o.sGrafico);
    return Resultado{};
  };
  std::uint64_t iSiguiente = 0;
  viz::Rotulo oRotulo{e.sFilasDeSensibilidad, 0, 1};
  const auto Punto = [&](std::uint64_t iLinea, const FilaDeCorrida& f, std::uint64_t iFilas,
                         const Agregado& a) {
    if (f.iPunto != iSiguiente) {
      return Mala(iLinea,
                  "falta el punto " + std::to_string(iSiguiente) + " (une todos los fragmentos)");
    }
    std::vector<std::int32_t> oValores;
    for (std::size_t k = 0; k < d.Claves().size() && f.iPunto < d.Puntos(); ++k) {
      oValores.push_back(d.Valor(f.iPunto, k));
    }
    if (f.iPunto >= d.Puntos() || f.oValores != oValores) {
      return Mala(iLinea, "el punto " + std::to_string(f.iPunto) +
                              " no es el de este diseno (mismas --vary, --sobol o --morris, "
                              "--levels y --design-seed que el experimento)");
    }
    if (f.iPunto == 0) oRotulo = {e.sFilasDeSensibilidad, f.oFiguras.iSemilla, iFilas};
    oSensibilidad->Anotar(f.iPunto, a);
    ++iSiguiente;
    return Resultado{};
  };
  if (Resultado x = RecorrerFilas(e.sFilasDeSensibilidad, Cabecera, Punto); !x.Bien()) return x;
  if (iSiguiente != d.Puntos()) {
    return Mala(0, "tiene " + std::to_string(iSiguiente) + " de los " + std::to_string(d.Puntos()) +
                       " puntos del diseno (une todos los fragmentos)");
  }
  const Indices oCalculados = oSensibilidad->Estimar();
  oIndices.Escribir(oSensibilidad->Csv(oCalculados));
  if (oGrafico.Abierto()) oGrafico.Escribir(oSensibilidad->Svg(oCalculados, oRotulo));
  if (Resultado x = oIndices.Cerrar(); !x.Bien()) return x;
  return oGrafico.Cerrar();
}

}  // namespace quimeral::lab
