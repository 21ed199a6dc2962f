#include "lab/experimentos/filas_por_punto.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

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
    if (IndiceClave(sClaves[k]) < 0) return "la clave '" + sClaves[k] + "' no existe";
    if (std::find(sClaves.begin(), sClaves.begin() + static_cast<std::ptrdiff_t>(k), sClaves[k]) !=
        sClaves.begin() + static_cast<std::ptrdiff_t>(k)) {
      return "la clave '" + sClaves[k] + "' se repite";
    }
  }
  return {};
}

// The rows of one point at a time, handed to t when the point is whole.
class Puntos {
 public:
  // Under a target, each point's first rows are its pilot's.
  Puntos(const std::vector<std::string>& sClaves, const std::optional<Objetivo>& oObjetivo,
         const SemillasPedidas& oSemillas, const TomasDeFilas& t)
      : sClaves_(sClaves),
        t_(t),
        oObjetivo_(oObjetivo),
        oPedidas_(oSemillas),
        oAgregado_(oObjetivo) {}

  // Row f; empty when it fits where it comes, else why not.
  std::string Anotar(FilaDeCorrida f) {
    if (oPunto_ && f.iPunto != oPunto_->iPunto) {
      if (f.iPunto < oPunto_->iPunto)
        return "los puntos no van en orden (une los fragmentos en orden)";
      if (std::string s = Cerrar(); !s.empty()) return s;
    }
    if (oPunto_ && f.oValores != oPunto_->oValores) {
      // Rows of other designs under one point number would mix two points.
      return "el punto " + std::to_string(f.iPunto) + " tiene otros valores que en sus filas " +
             "anteriores (" + ValoresDe(sClaves_, f.oValores) + " frente a " +
             ValoresDe(sClaves_, oPunto_->oValores) + "): une fragmentos de un mismo experimento";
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
                      ? std::string("las que se dieron con --seed y --replicates")
                      : "las del primer punto de las filas, el " + std::to_string(oPunto_->iPunto);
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

 private:
  const std::vector<std::string>& sClaves_;
  const TomasDeFilas& t_;
  std::optional<Objetivo> oObjetivo_;
  SemillasPedidas oPedidas_;
  std::optional<ReglaDeSemillas> oRegla_;  // once the first point is read
  std::string sDeDonde_;
  std::optional<FilaDeCorrida> oPunto_;  // the point's first row
  Agregado oAgregado_;
  std::vector<std::uint32_t> piSemillas_;
};

}  // namespace

Resultado LeerFilasPorPunto(const std::string& sOpcion, const std::string& sEntrada,
                            const std::optional<Objetivo>& oObjetivo,
                            const SemillasPedidas& oSemillas, const TomasDeFilas& t) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> pArchivo(nullptr, &std::fclose);
  std::FILE* pEntrada = stdin;
  if (sEntrada != "-") {
    if (const std::string s = NoSeLee(sEntrada); !s.empty()) {
      return Fallo(Estado::kArchivoIlegible, sOpcion + " " + sEntrada, s);
    }
    pArchivo.reset(std::fopen(sEntrada.c_str(), "rb"));
    if (!pArchivo) return Fallo(Estado::kArchivoIlegible, sEntrada, "no se pudo abrir");
    pEntrada = pArchivo.get();
  }
  LectorDeLineas l(pEntrada);
  const auto Mala = [&](std::uint64_t iLinea, const std::string& sPorque) {
    return Fallo(Estado::kRechazado, sEntrada + ": linea " + std::to_string(iLinea), sPorque);
  };
  const auto Larga = [&] {
    return Mala(l.Numero() + 1, "pasa de " + std::to_string(kMaxLinea) +
                                    " bytes sin fin de linea: no es un archivo de filas");
  };
  const std::optional<std::string> sCabecera = [&l]() -> std::optional<std::string> {
    const std::optional<std::string_view> s = l.Siguiente();
    return s ? std::optional<std::string>(*s) : std::nullopt;
  }();
  if (!sCabecera) return l.Larga() ? Larga() : Mala(1, "no hay cabecera");
  const std::optional<std::vector<std::string>> sClaves = ClavesDeCabecera(*sCabecera);
  if (!sClaves) return Mala(1, "no es la cabecera de las filas de un experimento: " + *sCabecera);
  if (const std::string s = ClavesMalas(*sClaves); !s.empty()) return Mala(1, s);
  if (const std::string s = t.fCabecera(*sClaves); !s.empty()) return Mala(1, s);
  Puntos oPuntos(*sClaves, oObjetivo, oSemillas, t);
  for (std::optional<std::string_view> s; (s = l.Siguiente());) {
    if (s->empty()) continue;
    std::optional<FilaDeCorrida> f = LeerFila(*s, sClaves->size());
    if (!f) return Mala(l.Numero(), "no es una fila del experimento: " + std::string(*s));
    if (const std::string sPorque = oPuntos.Anotar(std::move(*f)); !sPorque.empty()) {
      return Mala(l.Numero(), sPorque);
    }
  }
  if (l.Larga()) return Larga();
  if (l.Error()) return Fallo(Estado::kArchivoIlegible, sEntrada, "no se pudo leer");
  // Said first: a cut row leaves its point a seed short.
  AvisarCortada(sOpcion + " " + sEntrada, l);
  if (const std::string s = oPuntos.Cerrar(); !s.empty()) {
    return Fallo(Estado::kRechazado, sEntrada, s);
  }
  return {};
}

}  // namespace quimeral::lab
