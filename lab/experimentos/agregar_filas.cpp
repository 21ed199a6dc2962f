// --aggregate-rows FILE: the aggregate of merged rows. Every row is read
// and checked before anything is written: the aggregate goes to a
// temporary file first, and to its destination only once the rows are all
// sound, so refused rows leave no output behind (an old file as it was).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archivos/archivo.h"
#include "common/traduccion.h"
#include "lab/corridas/correr.h"
#include "lab/experimentos/agregado.h"
#include "lab/experimentos/ejecutar.h"
#include "lab/experimentos/filas_por_punto.h"
#include "lab/experimentos/lineas.h"
#include "lab/experimentos/objetivo.h"
#include "sim/memoria.h"

namespace quimeral::lab {

namespace {

// The text of t, from its start, line by line to sRuta.
Resultado Copiar(std::FILE* t, const std::string& sRuta) {
  std::rewind(t);
  Archivo oSalida;
  if (Resultado x = oSalida.Abrir(sRuta); !x.Bien()) return x;
  LectorDeLineas l(t);
  for (std::optional<std::string_view> s; (s = l.Siguiente());) {
    oSalida.Escribir(std::string(*s) + "\n");
  }
  if (l.Error()) {
    return Fallo(Estado::kSalidaFallida, Tr("cannot read a temporary file"), std::strerror(errno));
  }
  return oSalida.Cerrar();
}

void Poner(std::FILE* t, const std::string& s) { std::fwrite(s.data(), 1, s.size(), t); }

}  // namespace

Resultado AgregarFilas(const PedidoDeExperimento& o) {
  const OpcionesDeExperimento& e = o.oExperimento;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> pTemporal(std::tmpfile(), &std::fclose);
  if (!pTemporal) {
    return Fallo(Estado::kSalidaFallida, Tr("cannot create a temporary file"),
                 std::strerror(errno));
  }
  std::FILE* t = pTemporal.get();
  const auto fCabecera = [t](const std::vector<std::string>& sClaves) {
    Poner(t, CabeceraDeAgregado(sClaves));
    return std::string();
  };
  const auto fPunto = [t](const FilaDeCorrida& f, std::uint64_t, const Agregado& a) {
    Poner(t, a.Fila(f.iPunto, f.oValores));
    return std::string();
  };
  const TomasDeFilas oTomas{fCabecera, fPunto};
  const SemillasPedidas oSemillas{o.oSemilla, o.oReplicas, e.ConObjetivo()};
  if (Resultado x = LeerFilasPorPunto("--aggregate-rows", e.sFilasAAgregar, ObjetivoDe(o),
                                      oSemillas, oTomas, Cupo(MemoriaDisponible()));
      !x.Bien()) {
    return x;
  }
  if (std::fflush(t) != 0 || std::ferror(t) != 0) {
    return Fallo(Estado::kSalidaFallida, Tr("cannot write a temporary file"), std::strerror(errno));
  }
  return Copiar(t, e.sAgregado.empty() ? "-" : e.sAgregado);
}

}  // namespace quimeral::lab
