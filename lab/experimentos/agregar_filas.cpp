// --aggregate-rows FILE: the aggregate of merged rows. Every row is read
// and checked before anything is written: the aggregate goes to a
// temporary file first, and to its destination only once the rows are all
// sound, so refused rows leave no output behind (an old file as it was).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archivos/archivo.h"
#include "lab/corridas/correr.h"
#include "lab/experimentos/agregado.h"
#include "lab/experimentos/ejecutar.h"
#include "lab/experimentos/filas.h"
#include "lab/experimentos/lineas.h"
#include "lab/experimentos/objetivo.h"
#include "settings/configuracion.h"

namespace quimeral::lab {

namespace {

using Flujo = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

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

// The rows of one point at a time, into the aggregate's text in t.
class Puntos {
 public:
  // Under a target, each point's first rows are its pilot's.
  Puntos(const std::vector<std::string>& sClaves, std::FILE* t, std::optional<Objetivo> oObjetivo)
      : sClaves_(sClaves), t_(t), oObjetivo_(oObjetivo), oAgregado_(oObjetivo) {}

  // Row f; empty when it fits where it comes, else why not.
  std::string Anotar(FilaDeCorrida f) {
    if (oPunto_ && f.iPunto != oPunto_->iPunto) {
      if (f.iPunto < oPunto_->iPunto)
        return "los puntos no van en orden (une los fragmentos en orden)";
      if (std::string s = Cerrar(); !s.empty()) return s;
      oPunto_.reset();
    }
    if (oPunto_ && f.oValores != oPunto_->oValores) {
      // Rows of other designs under one point number would mix two points.
      return "el punto " + std::to_string(f.iPunto) + " tiene otros valores que en sus filas " +
             "anteriores (" + ValoresDe(sClaves_, f.oValores) + " frente a " +
             ValoresDe(sClaves_, oPunto_->oValores) + "): une fragmentos de un mismo experimento";
    }
    oAgregado_.Anotar(f);
    piSemillas_.push_back(f.oFiguras.iSemilla);
    oPunto_ = std::move(f);
    return {};
  }

  // The last point's row; empty when its rows were sound.
  std::string Cerrar() {
    if (!oPunto_) return {};
    std::sort(piSemillas_.begin(), piSemillas_.end());
    const auto p = std::adjacent_find(piSemillas_.begin(), piSemillas_.end());
    if (p != piSemillas_.end()) {
      return "el punto " + std::to_string(oPunto_->iPunto) + " tiene la semilla " +
             std::to_string(*p) + " dos veces (un fragmento unido dos veces)";
    }
    const std::string s = oAgregado_.Fila(oPunto_->iPunto, oPunto_->oValores);
    std::fwrite(s.data(), 1, s.size(), t_);
    oAgregado_ = Agregado(oObjetivo_);
    piSemillas_.clear();
    return {};
  }

 private:
  const std::vector<std::string>& sClaves_;
  std::FILE* t_;
  std::optional<Objetivo> oObjetivo_;
  std::optional<FilaDeCorrida> oPunto_;
  Agregado oAgregado_;
  std::vector<std::uint32_t> piSemillas_;
};

// The text written in t (every write of it checked), from its start, line by
// line to sRuta.
Resultado Copiar(std::FILE* t, const std::string& sRuta) {
  if (std::fflush(t) != 0 || std::ferror(t) != 0) {
    return Fallo(Estado::kSalidaFallida, "no se pudo escribir un archivo temporal",
                 std::strerror(errno));
  }
  std::rewind(t);
  Archivo oSalida;
  if (Resultado x = oSalida.Abrir(sRuta); !x.Bien()) return x;
  LectorDeLineas l(t);
  for (std::optional<std::string_view> s; (s = l.Siguiente());) {
    oSalida.Escribir(std::string(*s) + "\n");
  }
  if (l.Error()) {
    return Fallo(Estado::kSalidaFallida, "no se pudo leer un archivo temporal",
                 std::strerror(errno));
  }
  return oSalida.Cerrar();
}

}  // namespace

Resultado AgregarFilas(const PedidoDeExperimento& o) {
  const OpcionesDeExperimento& e = o.oExperimento;
  const std::string& sEntrada = e.sFilasAAgregar;
  Flujo pArchivo(nullptr, &std::fclose);
  std::FILE* pEntrada = stdin;
  if (sEntrada != "-") {
    if (const std::string s = NoSeLee(sEntrada); !s.empty()) {
      return Fallo(Estado::kArchivoIlegible, "--aggregate-rows " + sEntrada, s);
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
  const Flujo pTemporal(std::tmpfile(), &std::fclose);
  if (!pTemporal) {
    return Fallo(Estado::kSalidaFallida, "no se pudo crear un archivo temporal",
                 std::strerror(errno));
  }
  const std::string sAgregado = CabeceraDeAgregado(*sClaves);
  std::fwrite(sAgregado.data(), 1, sAgregado.size(), pTemporal.get());
  Puntos oPuntos(*sClaves, pTemporal.get(), ObjetivoDe(o));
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
  if (const std::string s = oPuntos.Cerrar(); !s.empty()) {
    return Fallo(Estado::kRechazado, sEntrada, s);
  }
  AvisarCortada("--aggregate-rows " + sEntrada, l);
  return Copiar(pTemporal.get(), e.sAgregado.empty() ? "-" : e.sAgregado);
}

}  // namespace quimeral::lab
