#include "lab/experimentos/ejecutar.h"

#include <algorithm>
#include <array>
#include <atomic>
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
#include "archivos/reemplazo.h"
#include "common/parada.h"
#include "common/texto.h"
#include "common/traduccion.h"
#include "lab/barridos/barrido.h"
#include "lab/barridos/progreso.h"
#include "lab/corridas/correr.h"
#include "lab/experimentos/agregado.h"
#include "lab/experimentos/cerrojo.h"
#include "lab/experimentos/corrida.h"
#include "lab/experimentos/curvas.h"
#include "lab/experimentos/dibujo.h"
#include "lab/experimentos/diseno.h"
#include "lab/experimentos/filas.h"
#include "lab/experimentos/hacer_diseno.h"
#include "lab/experimentos/hasta_ic.h"
#include "lab/experimentos/manifiesto.h"
#include "lab/experimentos/plan.h"
#include "lab/experimentos/reanudar.h"
#include "lab/experimentos/sensibilidad.h"
#include "random/reloj.h"
#include "settings/validacion.h"
#include "sim/memoria.h"

namespace quimeral::lab {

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
  p.bObjetivo = o.oExperimento.ConObjetivo();
  if (p.iSemilla + p.iReplicas - 1 > 0xFFFFFFFFU) {
    return Fallo(
        Estado::kRechazado, "--replicates",
        Tr("{0} seeds from {1} go past the last seed, 4294967295", p.iReplicas, p.iSemilla));
  }
  AvisarSemillasAltas(p.iSemilla, p.iReplicas);
  const std::uint64_t P = p.oDiseno.Puntos();
  if (P > std::numeric_limits<std::uint64_t>::max() / p.iReplicas) {
    return Fallo(Estado::kRechazado, "--replicates",
                 Tr("the points times the replicates pass 2^64 runs"));
  }
  const std::uint64_t R = P * p.iReplicas;
  p.iDesde = Corte(R, o.oFragmento.iIndice, o.oFragmento.iTotal);
  p.iHasta = Corte(R, o.oFragmento.iIndice + 1, o.oFragmento.iTotal);
  return {};
}

// A resumed experiment's rows, checked and cut back after the last whole
// one; nothing when there is no rows file yet to go on with.
Resultado Retomar(const OpcionesDeExperimento& e, const Plan& p, const std::string& sManifiesto,
                  const std::string& sEste, Registro& r) {
  if (!e.bReanudar || !Existe(e.sSalida)) return {};
  if (Resultado x = MismoManifiesto(e.sSalida, sManifiesto, sEste); !x.Bien()) return x;
  const std::string sSumas = RutaDeSumas(e.sSalida);
  if (Resultado x = LeerRegistro(e.sSalida, sSumas, p, r); !x.Bien()) return x;
  // Nothing kept: both are made anew.
  if (!r.bCabecera) return {};
  std::string sMotivo;
  if (!Recortar(e.sSalida, r.iFin, sMotivo)) {
    return Fallo(Estado::kSalidaFallida, "--resume " + e.sSalida,
                 Tr("cannot cut it short: {0}", sMotivo));
  }
  if (!Recortar(sSumas, r.iFinDeSumas, sMotivo)) {
    return Fallo(Estado::kSalidaFallida, "--resume " + sSumas,
                 Tr("cannot cut it short: {0}", sMotivo));
  }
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

Resultado Abrir(Archivo& a, const std::string& sRuta, bool bAlFinal, const std::string& sCabecera,
                int iCerrojo, const std::string& sSumas = {}) {
  if (sRuta.empty()) return {};
  if (Resultado x = a.Abrir(sRuta, bAlFinal, iCerrojo, sSumas); !x.Bien()) return x;
  if (!bAlFinal) a.Escribir(sCabecera);
  return a.Vaciar();
}

// The files a resume makes anew beside the old ones, which they replace
// only once the experiment has gone well: the aggregate, the curves, the
// summary, the indices and the picture.
using Nuevos = std::array<Reemplazo, 5>;

// The manifest of a new rows file, then every file asked for, each with
// its header; resumed rows are written on at their end, and every other
// file is made anew from them, in oNuevos. Their writers hold the lock
// iCerrojo too, so that it lasts until the last row is written.
Resultado AbrirSalidas(const PedidoDeExperimento& o, const Plan& p, const Registro& r,
                       const std::string& sManifiesto, Salidas& s, Nuevos& oNuevos, int iCerrojo) {
  const OpcionesDeExperimento& e = o.oExperimento;
  if (TieneManifiesto(e.sSalida) && !r.bCabecera) {
    Archivo a;
    if (Resultado x = a.Abrir(RutaDeManifiesto(e.sSalida), false, iCerrojo); !x.Bien()) return x;
    a.Escribir(sManifiesto);
    if (Resultado x = a.Cerrar(); !x.Bien()) return x;
  }
  const std::vector<std::string>& sClaves = p.oDiseno.Claves();
  const std::string sFilas = e.sSalida.empty() ? "-" : e.sSalida;
  // The rows' sums, as their manifest, go only beside a file of rows.
  const std::string sSumas = TieneManifiesto(e.sSalida) ? RutaDeSumas(e.sSalida) : std::string();
  if (Resultado x =
          Abrir(s.oFilas, sFilas, r.bCabecera, CabeceraDeFilas(sClaves), iCerrojo, sSumas);
      !x.Bien()) {
    return x;
  }
  // A file made anew beside the old one is told by the name it was asked
  // for, never by its new file's.
  for (const auto& [i, pArchivo, sRuta, sCabecera] :
       {std::tuple{0U, &s.oAgregado, e.sAgregado, CabeceraDeAgregado(sClaves)},
        std::tuple{1U, &s.oCurvas, e.sCurvas, std::string(kCabeceraDeCurvas)},
        std::tuple{2U, &s.oResumen, o.sResumen, std::string()},
        std::tuple{3U, &s.oSensibilidad, e.sSensibilidad, std::string()},
        std::tuple{4U, &s.oGrafico, o.sGrafico, std::string()}}) {
    pArchivo->Nombrar(sRuta);
    const std::string& sDonde = e.bReanudar ? oNuevos.at(i).Preparar(sRuta) : sRuta;
    if (Resultado x = Abrir(*pArchivo, sDonde, false, sCabecera, iCerrojo); !x.Bien()) return x;
  }
  return {};
}

// Takes the runs in order on the calling thread: rows, each point's
// aggregate row, curves and responses once its last run is in, and
// progress. The runs
// before iNuevas are in the rows already: those rows are what the
// aggregate and the totals count, and a run made again (for its curve)
// must give its row.
class Recogida {
 public:
  Recogida(const PedidoDeExperimento& o, const Plan& p, std::uint64_t iNuevas, Salidas& s,
           Dibujo* pDibujo, Sensibilidad* pSensibilidad)
      : p_(p),
        iNuevas_(iNuevas),
        s_(s),
        pDibujo_(pDibujo),
        pSensibilidad_(pSensibilidad),
        sFilas_(o.oExperimento.sSalida),
        oAvisador_(o.eProgreso, p.tInicio) {
    oAvance_.iTotal = p.iHasta - p.iDesde;
    oAvance_.iPuntos = p.iHasta == p.iDesde ? 0 : p.Punto(p.iHasta - 1) - p.Punto(p.iDesde) + 1;
    // Runs already in the rows count as done, though not at this
    // process's rate.
    oAvance_.iHechas = oAvance_.iPrevias = iNuevas - p.iDesde;
    if (oAvisador_.Muestra() && oAvance_.iPuntos <= kPuntosConCosto) Costear();
  }

  [[nodiscard]] Resultado AbrirRegistro() {
    return iNuevas_ > p_.iDesde ? oRegistradas_.Abrir(sFilas_) : Resultado{};
  }

  // Run i, from the rows alone.
  Resultado Registrada(std::uint64_t i) {
    Empezar(p_.Punto(i));
    std::optional<FilaDeCorrida> f = oRegistradas_.Siguiente(p_.piCampos.size());
    if (!f) return Cambiado();
    Corrida c;
    c.eEstado = f->eEstado;
    c.oFiguras = f->oFiguras;
    Resultado x = Anotar(i, *f, c);
    oAvisador_.Anotar(oAvance_);
    return x;
  }

  // Run i, made here; a failure when the experiment must stop.
  Resultado Tomar(std::uint64_t i, const Corrida& c) {
    if (SenalDeParada() != 0) return {Estado::kSalidaFallida, {}};  // told by the caller
    Empezar(p_.Punto(i));
    const FilaDeCorrida f{*iPunto_, oValores_, c.eEstado, c.oFiguras};
    if (i < iNuevas_) {
      const std::optional<FilaDeCorrida> g = oRegistradas_.Siguiente(p_.piCampos.size());
      if (!g) return Cambiado();
      if (const std::string a = TextoDeFila(*g), b = TextoDeFila(f); a != b) {
        return Distinta(i, a, b);
      }
      return Anotar(i, *g, c);
    }
    if (Resultado x = EntregarFila(s_, f); !x.Bien()) return x;
    ++oAvance_.iHechas;
    if (!oCostos_.empty()) {
      const double fCosto = oCostos_[*iPunto_ - p_.Punto(p_.iDesde)];
      oAvance_.fCostoHecho += fCosto;
      oAvance_.fCostoQueFalta -= fCosto;
    }
    return Anotar(i, f, c);
  }

  // After each block of runs taken: its rows, aggregate rows and curves
  // out in one write each, and progress.
  Resultado FinDeBloque() {
    oAvisador_.Anotar(oAvance_);
    return Vaciar(s_);
  }

  void Terminar() { oAvisador_.Terminar(oAvance_); }
  const Totales& Cuentas() const { return oTotales_; }

 private:
  // Past this many points the time left assumes every run costs the same.
  static constexpr std::uint64_t kPuntosConCosto = 100000;

  // What a run of each point costs, for the time left: the memory its
  // world takes, which grows as the work of building it does (a point
  // that is refused costs next to nothing); and what the runs still to
  // make here cost together.
  void Costear() {
    for (std::uint64_t i = 0; i < oAvance_.iPuntos; ++i) {
      const std::uint64_t iPunto = p_.Punto(p_.iDesde) + i;
      const Configuracion c = p_.ConfigDe(iPunto);
      oCostos_.push_back(ValidarConfiguracion(c).empty()
                             ? 1.0 + static_cast<double>(MemoriaDeLosAjustes(c))
                             : 1.0);
      const std::uint64_t iDesde = std::max(p_.PrimeraDe(iPunto), iNuevas_);
      const std::uint64_t iHasta = p_.PrimeraDe(iPunto + 1);
      if (iHasta > iDesde) {
        oAvance_.fCostoQueFalta += oCostos_.back() * static_cast<double>(iHasta - iDesde);
      }
    }
  }

  void Empezar(std::uint64_t iPunto) {
    if (iPunto == iPunto_) return;
    iPunto_ = iPunto;
    oValores_ = p_.Valores(iPunto);
    oAgregado_ = Agregado();
    oCurvas_ = Curvas();
    bAvisado_ = false;
  }

  // Row f of run i, whose world c gave it (c's deaths only when made here).
  Resultado Anotar(std::uint64_t i, const FilaDeCorrida& f, const Corrida& c) {
    oTotales_.Contar(p_, f.iPunto, c, bAvisado_);
    oAgregado_.Anotar(f);
    if (c.eEstado == Estado::kTerminado && p_.bCurvas) oCurvas_.Anotar(c.oFiguras, c.oMuertes);
    if (i + 1 == p_.iHasta || p_.Punto(i + 1) != f.iPunto) {
      if (Resultado x = Cerrar(f.iPunto); !x.Bien()) return x;
      oAvance_.iPuntosHechos = f.iPunto - p_.Punto(p_.iDesde) + 1;
    }
    return {};
  }

  Resultado Cerrar(std::uint64_t iPunto) {
    if (pDibujo_ != nullptr) pDibujo_->Anotar(iPunto, oAgregado_, oCurvas_);
    if (pSensibilidad_ != nullptr) pSensibilidad_->Anotar(iPunto, oAgregado_);
    // Out with the rows of their block (FinDeBloque).
    if (s_.oAgregado.Abierto()) {
      s_.oAgregado.Escribir(oAgregado_.Fila(iPunto, oValores_));
      if (Resultado x = s_.oAgregado.Fallo(); !x.Bien()) return x;
    }
    if (s_.oCurvas.Abierto() && oCurvas_.Corridas() > 0) {
      oCurvas_.Escribir(iPunto, p_.oTope.value_or(oCurvas_.Ultima()),
                        [this](std::string_view s) { s_.oCurvas.Escribir(s); });
      return s_.oCurvas.Fallo();
    }
    return {};
  }

  Resultado Cambiado() const {
    return Fallo(Estado::kRechazado, "--resume " + sFilas_,
                 Tr("the file changed while it was resumed: it lacks rows it had"));
  }

  // A run made again for its curve gives another row than the one it wrote:
  // its curve would not be the curve of its row.
  Resultado Distinta(std::uint64_t i, const std::string& sFila, const std::string& sAhora) const {
    return Fallo(
        Estado::kRechazado, "--resume " + sFilas_,
        Tr("run {0} ({1}, seed {2}), made again for the curves, gives {3} and its row "
           "says {4} (other free memory, another program): the curves would not be "
           "those of its rows; resume without --curves or --plot, or start again",
           i, p_.Nombre(p_.Punto(i)), p_.Semilla(i), Citado(sAhora.substr(0, sAhora.size() - 1)),
           Citado(sFila.substr(0, sFila.size() - 1))));
  }

  const Plan& p_;
  std::uint64_t iNuevas_;
  Salidas& s_;
  Dibujo* pDibujo_;              // none when no picture is asked for
  Sensibilidad* pSensibilidad_;  // none when no indices are asked for
  std::string sFilas_;
  Registradas oRegistradas_;
  Avisador oAvisador_;
  Avance oAvance_;
  Totales oTotales_;
  std::optional<std::uint64_t> iPunto_;  // none before the first run taken
  std::vector<std::int32_t> oValores_;
  Agregado oAgregado_;
  Curvas oCurvas_;
  bool bAvisado_ = false;
  std::vector<double> oCostos_;  // a run's cost at each point of the shard; none: unknown
};

// Rows of an unfinished experiment are hours of work: thrown away only when
// asked for.
Resultado NoPisar(const OpcionesDeExperimento& e, const std::string& sManifiesto) {
  if (e.bReanudar || e.bSobrescribir || !Existe(e.sSalida)) return {};
  std::string sTexto;
  std::string sMotivo;
  if (!LeerPequeno(sManifiesto, kMaxManifiesto, sTexto, sMotivo)) return {};
  if (SinTerminar(sTexto)) {
    // A target's runs cannot be resumed: only started again.
    return Fallo(Estado::kRechazado, "--output " + e.sSalida,
                 Tr("holds the rows of an unfinished --until-ci experiment ({0} does not say "
                    "'finished'): --overwrite to start again",
                    sManifiesto));
  }
  const std::optional<std::uint64_t> oCorridas = CorridasDeManifiesto(sTexto);
  if (!oCorridas) return {};
  // Its whole lines, the header first.
  std::ifstream oFilas(e.sSalida, std::ios::binary);
  std::uint64_t iLineas = 0;
  char c[1 << 16];
  while (oFilas.read(c, sizeof c) || oFilas.gcount() > 0) {
    iLineas += static_cast<std::uint64_t>(std::count(c, c + oFilas.gcount(), '\n'));
  }
  const std::uint64_t iFilas = iLineas > 0 ? iLineas - 1 : 0;
  if (iFilas >= *oCorridas) return {};
  return Fallo(Estado::kRechazado, "--output " + e.sSalida,
               Tr("holds {0} of the {1} rows of an unfinished experiment ({2}): --resume to go "
                  "on with it, --overwrite to start again",
                  iFilas, *oCorridas, sManifiesto));
}

// The runs in point order; on a resume, the rows' runs first, from the
// rows, then the missing ones.
Resultado CorrerEnOrden(const PedidoDeExperimento& o, const Plan& p, const Registro& r,
                        std::size_t iHilos, Salidas& s, Totales& t, Dibujo* pDibujo,
                        Sensibilidad* pSensibilidad) {
  const std::uint64_t iNuevas = p.iDesde + r.iFilas;
  Recogida oRecogida(o, p, iNuevas, s, pDibujo, pSensibilidad);
  if (Resultado x = oRecogida.AbrirRegistro(); !x.Bien()) return x;
  // Curves need the worlds' fates, which rows do not hold: the rows' runs
  // are then made again.
  std::uint64_t iPrimera = p.bCurvas ? p.iDesde : iNuevas;
  Resultado x;
  for (std::uint64_t i = p.iDesde; i < iPrimera && x.Bien(); ++i) x = oRecogida.Registrada(i);
  if (x.Bien()) x = Vaciar(s);
  const auto Hacer = [&p, iPrimera](std::uint64_t i) {
    const std::uint64_t r = iPrimera + i;
    return p.Correr(p.Punto(r), r % p.iReplicas);
  };
  const auto Tomar = [&oRecogida, iPrimera](std::uint64_t i, const Corrida& c) {
    return oRecogida.Tomar(iPrimera + i, c);
  };
  if (x.Bien()) {
    x = Recorrer(p.iHasta - iPrimera, iHilos, Hacer, Tomar,
                 [&oRecogida] { return oRecogida.FinDeBloque(); });
  }
  oRecogida.Terminar();
  t = oRecogida.Cuentas();
  return x;
}

}  // namespace

namespace {

// What is made from every point once the last run is in.
struct DeTodosLosPuntos {
  Dibujo* pDibujo;              // the picture of the aggregates and curves
  Sensibilidad* pSensibilidad;  // the indices and their picture
};

// A run of unknown length says in its manifest, once every row is written,
// that it finished and with how many: "unfinished rows are kept" reads it.
Resultado Terminado(const PedidoDeExperimento& o, const Totales& t, int iCerrojo) {
  const OpcionesDeExperimento& e = o.oExperimento;
  if (!e.ConObjetivo() || !TieneManifiesto(e.sSalida)) return {};
  Archivo a;
  if (Resultado x = a.Abrir(RutaDeManifiesto(e.sSalida), true, iCerrojo); !x.Bien()) return x;
  a.Escribir(LineaDeTerminado(t.iBien + t.iRechazadas + t.iSinMemoria));
  return a.Cerrar();
}

// The files written when the last run is in, then every file closed, a
// resume's new files in place of the old ones, and a run of unknown length
// told finished (its lock iCerrojo held by the manifest's writer too).
Resultado Terminar(const PedidoDeExperimento& o, const Plan& p, const Totales& t,
                   const DeTodosLosPuntos& d, Salidas& s, Nuevos& oNuevos, int iCerrojo) {
  const double fSegundos =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - p.tInicio).count();
  if (s.oResumen.Abierto()) s.oResumen.Escribir(ResumenDeExperimento(o, p, t, fSegundos));
  const viz::Rotulo oRotulo{o.sArchivo, static_cast<std::int64_t>(p.iSemilla), p.iReplicas,
                            o.oAjustes};
  if (d.pDibujo != nullptr) s.oGrafico.Escribir(d.pDibujo->Svg(oRotulo));
  if (d.pSensibilidad != nullptr) {
    const Indices oIndices = d.pSensibilidad->Estimar();
    if (s.oSensibilidad.Abierto()) s.oSensibilidad.Escribir(d.pSensibilidad->Csv(oIndices));
    if (s.oGrafico.Abierto()) s.oGrafico.Escribir(d.pSensibilidad->Svg(oIndices, oRotulo));
  }
  for (Archivo* a :
       {&s.oFilas, &s.oAgregado, &s.oCurvas, &s.oResumen, &s.oSensibilidad, &s.oGrafico}) {
    if (Resultado x = a->Cerrar(); !x.Bien()) return x;
  }
  for (Reemplazo& n : oNuevos) {
    if (Resultado x = n.Colocar(); !x.Bien()) return x;
  }
  return Terminado(o, t, iCerrojo);
}

// A target's runs, checked before any: the pilot and a second stage as
// large, whoever asks (the command line refuses fewer already), and every
// point's state in memory.
Resultado CabeElObjetivo(const PedidoDeExperimento& o, const Plan& p) {
  if (o.oReplicas.value_or(1) < kMinimoConObjetivo) {
    return Fallo(Estado::kRechazado, o.oExperimento.oAnchoIc ? "--until-ci" : "--until-ci-share",
                 Tr("needs {0} replicates or more", kMinimoConObjetivo));
  }
  const std::uint64_t iBytes = MemoriaHastaIc(p.oDiseno.Puntos());
  return CabeElDiseno("--until-ci", iBytes, MemoriaDisponible());
}

// What an experiment run from the command line holds while it runs, let go
// of in reverse order: its files (their writers done), then a resume's new
// files that were not put in place, then the lock, held until every file is
// closed: one process at a time on these rows.
struct Abiertos {
  Cerrojo oCerrojo;
  Registro r;
  Nuevos oNuevos;
  Salidas oSalidas;
};

// The files of p, opened with the lock on its rows taken and the rows a
// resume goes on from read; from here a stop leaves whole rows.
Resultado AbrirArchivos(const PedidoDeExperimento& o, const Plan& p, const std::string& sManifiesto,
                        Abiertos& a) {
  const OpcionesDeExperimento& e = o.oExperimento;
  const bool bArchivoDeFilas = TieneManifiesto(e.sSalida);
  const std::string sManifiestoEste =
      bArchivoDeFilas ? TextoDeManifiesto({p.oBase, o.oAjustes, &p.oDiseno, p.iSemilla, p.iReplicas,
                                           o.oFragmento, e.oAnchoIc, e.oAnchoNunca, p.oTope})
                      : std::string();
  if (bArchivoDeFilas) {
    if (Resultado x = a.oCerrojo.Tomar(e.sSalida); !x.Bien()) return x;
    if (Resultado x = NoPisar(e, sManifiesto); !x.Bien()) return x;
  }
  if (Resultado x = Retomar(e, p, sManifiesto, sManifiestoEste, a.r); !x.Bien()) return x;
  if (Resultado x =
          AbrirSalidas(o, p, a.r, sManifiestoEste, a.oSalidas, a.oNuevos, a.oCerrojo.Descriptor());
      !x.Bien()) {
    return x;
  }
  DiferirParadas();
  return {};
}

// The threads of p: -j, cut to the cores and the runs, then to as many as
// fit in oMemoria with p's largest world, with a warning.
std::size_t HilosDelPlan(const PedidoDeExperimento& o, const Plan& p, const Presupuesto& oMemoria,
                         std::uint32_t iNucleos) {
  std::string sAviso;
  const std::size_t iHilos =
      HilosQueCaben(MayorMundoQueCabe(p, oMemoria), oMemoria.Disponible(),
                    HilosDelBarrido(o.iHilos, p.iHasta - p.iDesde, iNucleos), sAviso);
  if (!sAviso.empty()) std::fprintf(stderr, "quimeral: %s\n", Tr("warning: {0}", sAviso).c_str());
  return iHilos;
}

// The experiment of p, whose settings and design are made, from where its
// files (opened here, or by the caller: pEnMemoria) need it; with
// pSensibilidad, the design is its points and it takes their responses.
Resultado EjecutarPlan(const PedidoDeExperimento& o, Plan& p, std::uint32_t iNucleos,
                       Salidas* pEnMemoria, Sensibilidad* pSensibilidad) {
  const OpcionesDeExperimento& e = o.oExperimento;
  if (e.ConObjetivo()) {
    if (Resultado x = CabeElObjetivo(o, p); !x.Bien()) return x;
  }
  for (const std::string& c : p.oDiseno.Claves()) p.piCampos.push_back(IndiceClave(c));
  Dibujo oDibujo(p, e);
  // A sensitivity design's picture is of its indices.
  Dibujo* pDibujo = o.sGrafico.empty() || pSensibilidad != nullptr ? nullptr : &oDibujo;
  if (pDibujo != nullptr) {
    if (Resultado x = oDibujo.Revisar(); !x.Bien()) return x;
  }
  if (e.sSensibilidad.empty() && o.sGrafico.empty()) pSensibilidad = nullptr;
  p.bCurvas = !e.sCurvas.empty() || (pDibujo != nullptr && oDibujo.NecesitaCurvas());
  p.oTope = o.oMaxCiclos;
  const std::string sManifiesto = RutaDeManifiesto(e.sSalida);
  if (Resultado x = ElegirSemillas(o, sManifiesto, p); !x.Bien()) return x;

  Abiertos a;
  if (pEnMemoria == nullptr) {
    if (Resultado x = AbrirArchivos(o, p, sManifiesto, a); !x.Bien()) return x;
  } else {
    if (pEnMemoria->oAgregado.Abierto()) {
      pEnMemoria->oAgregado.Escribir(CabeceraDeAgregado(p.oDiseno.Claves()));
    }
    if (pEnMemoria->oCurvas.Abierto()) pEnMemoria->oCurvas.Escribir(kCabeceraDeCurvas);
  }
  Salidas& s = pEnMemoria != nullptr ? *pEnMemoria : a.oSalidas;

  // Measured before the first world, and the threads cut to what it holds:
  // then a row never depends on -j.
  const Presupuesto oMemoria(MemoriaDisponible());
  p.pMemoria = &oMemoria;
  const std::size_t iHilos = HilosDelPlan(o, p, oMemoria, iNucleos);
  Totales t;
  if (Resultado x = e.ConObjetivo()
                        ? CorrerHastaIc(p, *ObjetivoDe(o), iHilos, o.eProgreso, s, t, pDibujo)
                        : CorrerEnOrden(o, p, a.r, iHilos, s, t, pDibujo, pSensibilidad);
      !x.Bien()) {
    return x;
  }
  return Terminar(o, p, t, {pDibujo, pSensibilidad}, s, a.oNuevos, a.oCerrojo.Descriptor());
}

}  // namespace

Resultado EjecutarDiseno(const PedidoDeExperimento& o, std::uint32_t iNucleos) {
  Plan p;
  p.tInicio = std::chrono::steady_clock::now();
  if (Resultado x = LeerAjustes(o, p.oBase); !x.Bien()) return x;
  std::optional<Sensibilidad> oSensibilidad;
  if (o.oExperimento.Sensibilidad()) {
    if (Resultado x = HacerSensibilidad(o.oExperimento, oSensibilidad); !x.Bien()) return x;
    p.oDiseno = oSensibilidad->Puntos();
  } else if (Resultado x = HacerDiseno(o.oExperimento, p.oDiseno); !x.Bien()) {
    return x;
  }
  if (o.oExperimento.bMostrarDiseno) return MostrarDiseno(p.oDiseno);
  return EjecutarPlan(o, p, iNucleos, nullptr, oSensibilidad ? &*oSensibilidad : nullptr);
}

Resultado EjecutarEnMemoria(const PedidoDeExperimento& o, const Configuracion& oBase,
                            Diseno oDiseno, Salidas& s, std::uint32_t iNucleos) {
  Plan p;
  p.tInicio = std::chrono::steady_clock::now();
  p.oBase = oBase;
  // A sensitivity design's responses go to its own points, which the
  // design given must be (HacerDiseno of the same options).
  std::optional<Sensibilidad> oSensibilidad;
  if (o.oExperimento.Sensibilidad()) {
    if (Resultado x = HacerSensibilidad(o.oExperimento, oSensibilidad); !x.Bien()) return x;
    if (!(oDiseno.Claves() == oSensibilidad->Puntos().Claves() &&
          HuellaDeDiseno(oDiseno) == HuellaDeDiseno(oSensibilidad->Puntos()))) {
      return Fallo(Estado::kRechazado, o.oExperimento.oSobol ? "--sobol" : "--morris",
                   Tr("the design given is not the one of these options"));
    }
  }
  p.oDiseno = std::move(oDiseno);
  return EjecutarPlan(o, p, iNucleos, &s, oSensibilidad ? &*oSensibilidad : nullptr);
}

}  // namespace quimeral::lab
