#include "lab/experimentos/plan.h"

#include <atomic>
#include <cerrno>
#include <exception>
#include <thread>

#include "lab/experimento.h"
#include "lab/rondas.h"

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
  Fallar(
      Estado::kRechazado,
      p.Nombre(iPunto) + (c.eEstado == EstadoDeCorrida::kRechazada ? " rechazado" : " sin memoria"),
      c.sMotivo);
}

Estado FalloDeArchivo(const Archivo& oArchivo) {
  if (oArchivo.Error() == EPIPE) return Estado::kSalidaFallida;  // the reader went away
  return Fallar(Estado::kSalidaFallida, "no se pudo escribir " + oArchivo.Ruta(),
                oArchivo.Motivo());
}

std::optional<Estado> Recorrer(std::uint64_t n, std::size_t iHilos, const Hacer& oHacer,
                               const Tomar& oTomar) {
  iHilos = std::clamp<std::uint64_t>(iHilos, 1, std::max<std::uint64_t>(n, 1));
  Rondas<Corrida> oRondas(4 * iHilos);
  std::atomic<std::uint64_t> iSiguiente{0};
  const auto Trabajar = [&] {
    for (std::uint64_t i; !oRondas.Parado() && (i = iSiguiente++) < n;) {
      if (!oRondas.Poner(i, oHacer(i))) return;
    }
  };
  std::vector<std::thread> oHilos;
  for (std::size_t h = 0; h < iHilos; ++h) {
    try {
      oHilos.emplace_back(Trabajar);
    } catch (const std::exception&) {
      break;  // the threads started so far do the rest
    }
  }
  if (oHilos.empty() && n > 0) {
    return Fallar(Estado::kSinMemoria, "memoria insuficiente", "no se pudo empezar ningun hilo");
  }
  std::optional<Estado> oFin;
  for (std::uint64_t i = 0; i < n && !oFin; ++i) oFin = oTomar(i, oRondas.Tomar(i));
  oRondas.Parar();
  for (std::thread& h : oHilos) h.join();
  return oFin;
}

}  // namespace quimeral::lab
