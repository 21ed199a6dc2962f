#include "lab/experimentos/filas_por_punto.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "common/texto.h"
#include "common/traduccion.h"
#include "lab/corridas/correr.h"
#include "lab/experimentos/lineas.h"
#include "lab/experimentos/semillas.h"
#include "settings/configuracion.h"

namespace quimeral::lab {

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

// Empty when the keys of a header are settings, each once.
std::string ClavesMalas(const std::vector<std::string>& sClaves) {
  for (std::size_t k = 0; k < sClaves.size(); ++k) {
    if (IndiceClave(sClaves[k]) < 0) return Tr("no key {0}", Citado(sClaves[k]));
    if (std::find(sClaves.begin(), sClaves.begin() + static_cast<std::ptrdiff_t>(k), sClaves[k]) !=
        sClaves.begin() + static_cast<std::ptrdiff_t>(k)) {
      return Tr("the key {0} is repeated", Citado(sClaves[k]));
    }
  }
  return {};
}

// The rows of one point at a time, handed to t when the point is whole.
class Puntos {
 public:
  // Under a target, each point's first rows are its pilot's.
  // The seeds of a point are held until it closes, to oCupo.
  Puntos(const std::vector<std::string>& sClaves, const std::optional<Objetivo>& oObjetivo,
         const SemillasPedidas& oSemillas, const TomasDeFilas& t, Cupo oCupo)
      : sClaves_(sClaves),
        t_(t),
        oObjetivo_(oObjetivo),
        oPedidas_(oSemillas),
        oAgregado_(oObjetivo),
        oCupo_(oCupo) {}

  // Row f; empty when it fits where it comes, else why not.
  std::string Anotar(FilaDeCorrida f) {
    if (oPunto_ && f.iPunto != oPunto_->iPunto) {
      if (f.iPunto < oPunto_->iPunto) return Desordenados();
      if (std::string s = Cerrar(); !s.empty()) return s;
    }
    if (oPunto_ && f.oValores != oPunto_->oValores) {
      // Rows of other designs under one point number would mix two points.
      return Tr(
          "point {0} has other values than in its earlier rows ({1} against {2}): join "
          "shards of one experiment",
          f.iPunto, ValoresDe(sClaves_, f.oValores), ValoresDe(sClaves_, oPunto_->oValores));
    }
    if (!oCupo_.Sitio(piSemillas_)) {
      return Tr("the seeds of the {0} rows of point {1} {2}", piSemillas_.size(), f.iPunto,
                oCupo_.Falta());
    }
    oAgregado_.Anotar(f);
    piSemillas_.push_back(f.oFiguras.iSemilla);
    if (!oPunto_) oPunto_ = std::move(f);
    return {};
  }

  // The point being read, handed over; empty when its rows were sound and
  // taken.
  std::string Cerrar() {
    if (!oPunto_) return {};
    if (!oRegla_) {
      oRegla_ = ReglaDelPuntoCero(oPedidas_, piSemillas_);
      sDeDonde_ = oPedidas_.oPrimera && (oPedidas_.oReplicas || oPedidas_.bObjetivo)
                      ? Tr("those given by --seed and --replicates")
                      : Tr("those of the rows' first point, point {0}", oPunto_->iPunto);
    }
    if (std::string s = SemillasAjenas(*oRegla_, oPunto_->iPunto, piSemillas_, sDeDonde_);
        !s.empty()) {
      return s;
    }
    std::string s = t_.fPunto(*oPunto_, piSemillas_.size(), oAgregado_);
    oPunto_.reset();
    oAgregado_ = Agregado(oObjetivo_);
    piSemillas_.clear();
    return s;
  }

  bool SinMemoria() const { return oCupo_.Agotado(); }

 private:
  // An --until-ci run writes every point's pilot first and the rest after,
  // so its rows come out of order by design: sorting them is the fix there.
  // Stable, sorting also mends shards joined out of order.
  std::string Desordenados() const {
    if (oObjetivo_) {
      return Tr(
          "the points are out of order, as --until-ci writes its rows (every point's "
          "pilot first, then the rest): group them by point first, with sort -t, -k1,1n -s");
    }
    return Tr(
        "the points are out of order: join the shards in order, or group the rows by "
        "point with sort -t, -k1,1n -s");
  }

  const std::vector<std::string>& sClaves_;
  const TomasDeFilas& t_;
  std::optional<Objetivo> oObjetivo_;
  SemillasPedidas oPedidas_;
  std::optional<ReglaDeSemillas> oRegla_;  // once the first point is read
  std::string sDeDonde_;
  std::optional<FilaDeCorrida> oPunto_;  // the point's first row
  Agregado oAgregado_;
  std::vector<std::uint32_t> piSemillas_;
  Cupo oCupo_;
};

using ArchivoAbierto = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// sEntrada open in p, or standard input for "-" (p then stays empty).
Resultado AbrirEntrada(const std::string& sOpcion, const std::string& sEntrada, ArchivoAbierto& p) {
  if (sEntrada == "-") return {};
  if (const std::string s = NoSeLee(sEntrada); !s.empty()) {
    return Fallo(Estado::kArchivoIlegible, sOpcion + " " + sEntrada, s);
  }
  p.reset(std::fopen(sEntrada.c_str(), "rb"));
  if (!p) return Fallo(Estado::kArchivoIlegible, sEntrada, Tr("cannot open"));
  return {};
}

}  // namespace

Resultado LeerFilasPorPunto(const std::string& sOpcion, const std::string& sEntrada,
                            const std::optional<Objetivo>& oObjetivo,
                            const SemillasPedidas& oSemillas, const TomasDeFilas& t, Cupo oCupo) {
  ArchivoAbierto pArchivo(nullptr, &std::fclose);
  if (Resultado x = AbrirEntrada(sOpcion, sEntrada, pArchivo); !x.Bien()) return x;
  LectorDeLineas l(pArchivo ? pArchivo.get() : stdin);
  const auto Mala = [&](std::uint64_t iLinea, const std::string& sPorque) {
    return Fallo(Estado::kRechazado, Tr("{0}: line {1}", sEntrada, iLinea), sPorque);
  };
  const auto Larga = [&] {
    return Mala(l.Numero() + 1,
                Tr("over {0} bytes with no line end: not a file of rows", kMaxLinea));
  };
  const std::optional<std::string> sCabecera = [&l]() -> std::optional<std::string> {
    const std::optional<std::string_view> s = l.Siguiente();
    return s ? std::optional<std::string>(*s) : std::nullopt;
  }();
  if (!sCabecera) return l.Larga() ? Larga() : Mala(1, Tr("no header"));
  const std::optional<std::vector<std::string>> sClaves = ClavesDeCabecera(*sCabecera);
  if (!sClaves)
    return Mala(1, Tr("not the header of an experiment's rows: {0}", Escapado(*sCabecera)));
  if (const std::string s = ClavesMalas(*sClaves); !s.empty()) return Mala(1, s);
  if (const std::string s = t.fCabecera(*sClaves); !s.empty()) return Mala(1, s);
  Puntos oPuntos(*sClaves, oObjetivo, oSemillas, t, oCupo);
  for (std::optional<std::string_view> s; (s = l.Siguiente());) {
    if (s->empty()) continue;
    std::optional<FilaDeCorrida> f = LeerFila(*s, sClaves->size());
    if (!f) return Mala(l.Numero(), Tr("not a row of the experiment: {0}", Escapado(*s)));
    if (const std::string sPorque = oPuntos.Anotar(std::move(*f)); !sPorque.empty()) {
      if (oPuntos.SinMemoria()) {
        return Fallo(Estado::kSinMemoria, Tr("out of memory: {0}: line {1}", sEntrada, l.Numero()),
                     sPorque);
      }
      return Mala(l.Numero(), sPorque);
    }
  }
  if (l.Larga()) return Larga();
  if (l.Error()) return Fallo(Estado::kArchivoIlegible, sEntrada, Tr("cannot read"));
  // Said first: a cut row leaves its point a seed short.
  AvisarCortada(sOpcion + " " + sEntrada, l);
  if (const std::string s = oPuntos.Cerrar(); !s.empty()) {
    return Fallo(Estado::kRechazado, sEntrada, s);
  }
  return {};
}

}  // namespace quimeral::lab
