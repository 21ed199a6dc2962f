#include "lab/experimentos/plan.h"

#include <atomic>
#include <cstdio>

#include "hilos/equipo.h"
#include "hilos/ventana.h"
#include "lab/experimento.h"

namespace quimeral::lab {

std::vector<std::int32_t> Plan::Valores(std::uint64_t p) const {
  std::vector<std::int32_t> o;
  for (std::size_t k = 0; k < piCampos.size(); ++k) o.push_back(oDiseno.Valor(p, k));
  return o;
}

Configuracion Plan::ConfigDe(std::uint64_t p) const {
  Configuracion c = oBase;
  for (std::size_t k = 0; k < piCampos.size(); ++k) {
    c.*kClaves[static_cast<std::size_t>(piCampos[k])].pCampo = oDiseno.Valor(p, k);
    c.iFueraDeRango &= ~(std::uint32_t{1} << piCampos[k]);
  }
  return c;
}

std::string Plan::Nombre(std::uint64_t p) const {
  std::string s = "punto " + std::to_string(p) + " (";
  for (std::size_t k = 0; k < piCampos.size(); ++k) {
    if (k > 0) s += ", ";
    s += oDiseno.Claves()[k];
    s += '=';
    s += std::to_string(oDiseno.Valor(p, k));
  }
  return s + ")";
}

Resultado EntregarFila(Salidas& s, const FilaDeCorrida& f) {
  if (s.fFila) return s.fFila(f) ? Resultado{} : Resultado{Estado::kSalidaFallida, {}};
  s.oFilas.Escribir(TextoDeFila(f));
  return s.oFilas.Vaciar();
}

std::uint64_t Corte(std::uint64_t R, std::uint64_t i, std::uint64_t T) {
  // R = qT + r with r < T <= 2^31 and i <= T: r*i fits in 64 bits.
  return R / T * i + R % T * i / T;
}

void Totales::Contar(const Plan& p, std::uint64_t iPunto, const Corrida& c, bool& bAvisado) {
  switch (c.eEstado) {
    case EstadoDeCorrida::kBien: ++iBien; return;
    case EstadoDeCorrida::kRechazada:
      ++iRechazadas;
      if (!bAvisado) ++iPuntosRechazados;
      break;
    case EstadoDeCorrida::kSinMemoria: ++iSinMemoria; break;
  }
  if (bAvisado) return;
  bAvisado = true;
  const std::string sQue =
      p.Nombre(iPunto) + (c.eEstado == EstadoDeCorrida::kRechazada ? " rechazado" : " sin memoria");
  for (const std::string& s : c.sMotivos) {
    std::fprintf(stderr, "quimeral: %s: %s\n", sQue.c_str(), s.c_str());
  }
}

Resultado Recorrer(std::uint64_t n, std::size_t iHilos, const Hacer& oHacer, const Tomar& oTomar) {
  iHilos = std::clamp<std::uint64_t>(iHilos, 1, std::max<std::uint64_t>(n, 1));
  VentanaOrdenada<Corrida> oCorridas(4 * iHilos);
  std::atomic<std::uint64_t> iSiguiente{0};
  Equipo oEquipo;
  const std::size_t iEmpezados = oEquipo.Empezar(iHilos, [&] {
    // A world that throws stops the experiment: no run would take its place.
    try {
      for (std::uint64_t i; !oCorridas.Parado() && (i = iSiguiente++) < n;) {
        if (!oCorridas.Poner(i, oHacer(i))) return;
      }
    } catch (...) {
      oCorridas.Parar();
      throw;
    }
  });
  if (iEmpezados == 0 && n > 0) {
    return Fallo(Estado::kSinMemoria, "memoria insuficiente", "no se pudo empezar ningun hilo");
  }
  Resultado oFin;
  for (std::uint64_t i = 0; i < n && oFin.Bien(); ++i) {
    const std::optional<Corrida> c = oCorridas.Tomar();
    if (!c) break;  // a thread threw: Unir carries it on
    oFin = oTomar(i, *c);
  }
  oCorridas.Parar();
  oEquipo.Unir();
  return oFin;
}

}  // namespace quimeral::lab
