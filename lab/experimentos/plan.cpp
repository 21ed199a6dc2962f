/*
 * Turns point numbers into settings, finds the largest world that the memory budget admits, and
 * runs numbered jobs on threads with their results taken in order. In Recorrer each block of
 * finished runs goes one by one through oTomar, then oFinDeBloque is called once. EntregarFila
 * hands over a single row and Vaciar flushes the files, which suits them to those two steps. The
 * first failure ends the work and becomes its result.
 */
#include "lab/experimentos/plan.h"

#include <algorithm>
#include <cstdio>

#include "common/enteros.h"
#include "common/traduccion.h"
#include "hilos/en_orden.h"
#include "lab/corridas/correr.h"
#include "settings/validacion.h"
#include "sim/memoria.h"

namespace quimeral::lab {

std::vector<std::int32_t> Plan::Valores(std::uint64_t p) const {
  std::vector<std::int32_t> o;
  for (std::size_t k = 0; k < piCampos.size(); ++k) o.push_back(oDiseno.Valor(p, k));
  return o;
}

Configuracion Plan::ConfigDe(std::uint64_t p) const {
  Configuracion c = oBase;
  // piCampos runs parallel to the design's keys: entry k is the field that column k sets, so both
  // must keep the same order.
  for (std::size_t k = 0; k < piCampos.size(); ++k) c.Poner(piCampos[k], oDiseno.Valor(p, k));
  return c;
}

std::string Plan::Nombre(std::uint64_t p) const {
  std::string s;
  for (std::size_t k = 0; k < piCampos.size(); ++k) {
    if (k > 0) s += ", ";
    s += oDiseno.Claves()[k];
    s += '=';
    s += std::to_string(oDiseno.Valor(p, k));
  }
  return Tr("point {0} ({1})", p, s);
}

namespace {

// Every key of the design at its largest value in it, as a count reads it.
Configuracion ElMayor(const Plan& p) {
  // Any point would do as a start: the loop overwrites every key of the design, and the other
  // settings are the same at all points.
  Configuracion c = p.ConfigDe(p.Punto(p.iDesde));
  const Diseno& d = p.oDiseno;
  for (std::size_t k = 0; k < p.piCampos.size(); ++k) {
    std::uint32_t iMayor = 0;
    if (!d.Listas().empty()) {
      for (const std::int32_t v : d.Listas()[k]) iMayor = std::max(iMayor, SinSigno(v));
    } else {
      for (std::uint64_t i = 0; i < d.Puntos(); ++i)
        iMayor = std::max(iMayor, SinSigno(d.Valor(i, k)));
    }
    c.Poner(p.piCampos[k], static_cast<std::int32_t>(iMayor));
  }
  return c;
}

}  // namespace

std::uint64_t MayorMundoQueCabe(const Plan& p, const Presupuesto& oMemoria) {
  if (!oMemoria.Disponible() || p.iHasta == p.iDesde) return 0;  // nothing is judged
  const std::optional<std::uint64_t> oHasta = oMemoria.Mayor();
  if (!oHasta) return 0;
  if (const std::uint64_t iTodos = MemoriaDeLosAjustes(ElMayor(p)); iTodos <= *oHasta) {
    return iTodos;
  }
  const std::uint64_t iPrimero = p.Punto(p.iDesde);
  const std::uint64_t iUltimo = p.Punto(p.iHasta - 1);
  // The difference is one less than the number of points: 99999 means 100000 points, still looked
  // at one by one, while 100000 means one too many and the budget's own limit is the answer.
  if (iUltimo - iPrimero >= kPuntosRevisados) return *oHasta;
  std::uint64_t iMayor = 0;
  for (std::uint64_t i = iPrimero; i <= iUltimo; ++i) {
    const Configuracion c = p.ConfigDe(i);
    // A point whose settings are refused gets no world, so its size must not raise the result.
    if (!ValidarConfiguracion(c).empty()) continue;  // never built
    if (const std::uint64_t iBytes = MemoriaDeLosAjustes(c); iBytes <= *oHasta) {
      iMayor = std::max(iMayor, iBytes);
    }
  }
  return iMayor;
}

Resultado EntregarFila(Salidas& s, const FilaDeCorrida& f) {
  // A false from the callback carries no reason, so it is reported as a bare output failure.
  if (s.fFila) return s.fFila(f) ? Resultado{} : Resultado{Estado::kSalidaFallida, {}};
  s.oFilas.Escribir(TextoDeFila(f));
  return s.oFilas.Fallo();
}

Resultado Vaciar(Salidas& s) {
  // The rows first: an aggregate row is never out before the rows it counts.
  for (Archivo* a : {&s.oFilas, &s.oAgregado, &s.oCurvas}) {
    if (Resultado x = a->Vaciar(); !x.Bien()) return x;
  }
  return {};
}

// Neighbouring shards share a cut, so no run is lost or done twice: R = 10 and T = 3 give cuts 0,
// 3, 6 and 10, that is shards of 3, 3 and 4 runs.
std::uint64_t Corte(std::uint64_t R, std::uint64_t i, std::uint64_t T) {
  // R = qT + r with r < T <= 2^31 and i <= T: r*i fits in 64 bits.
  return R / T * i + R % T * i / T;
}

void Totales::Contar(const Plan& p, std::uint64_t iPunto, const Corrida& c, bool& bAvisado) {
  if (c.eEstado == Estado::kTerminado) {
    ++iBien;
    return;
  }
  if (c.eEstado == Estado::kRechazado) {
    ++iRechazadas;
    // Must come before bAvisado is set below. The flag is the caller's, one for each point: three
    // refused runs of a point add 3 to iRechazadas but 1 here, and the reasons are printed once.
    if (!bAvisado) ++iPuntosRechazados;
  } else if (c.eEstado == Estado::kSinMemoria) {
    ++iSinMemoria;
  }
  if (bAvisado) return;
  bAvisado = true;
  const std::string sPunto = p.Nombre(iPunto);
  for (const std::string& s : c.sMotivos) {
    const std::string sLinea = c.eEstado == Estado::kRechazado
                                   ? Tr("{0} refused: {1}", sPunto, s)
                                   : Tr("{0} out of memory: {1}", sPunto, s);
    std::fprintf(stderr, "quimeral: %s\n", sLinea.c_str());
  }
}

Resultado Recorrer(std::uint64_t n, std::size_t iHilos, const Hacer& oHacer, const Tomar& oTomar,
                   const AlFinDeBloque& oFinDeBloque) {
  // Lives outside the lambda because TomarBloque can only answer go on or stop; the reason for a
  // stop is kept here for the return.
  Resultado oFin;
  const auto TomarBloque = [&](std::uint64_t iDesde, const std::vector<Corrida>& oBloque) {
    for (std::uint64_t j = 0; j < oBloque.size(); ++j) {
      const Corrida& c = oBloque[j];
      // A run that ended in a status no row can say stops the experiment
      // with it, rather than being written as another.
      oFin = EsEstadoDeFila(c.eEstado) ? oTomar(iDesde + j, c) : Resultado{c.eEstado, c.sMotivos};
      // Leaves the rest of the block untaken and skips oFinDeBloque, though the runs before this
      // one have already been handed to oTomar.
      if (!oFin.Bien()) return false;
    }
    if (oFinDeBloque) oFin = oFinDeBloque();
    return oFin.Bien();
  };
  const bool bEmpezado = HacerEnOrden<Corrida>(n, iHilos, oHacer, TomarBloque);
  // When the work could not be started oFin still holds its initial value, so the lack of threads
  // has to be reported in its place.
  return bEmpezado ? oFin : SinHilos();
}

}  // namespace quimeral::lab
