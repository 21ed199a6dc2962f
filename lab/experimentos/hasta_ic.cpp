#include "lab/experimentos/hasta_ic.h"

#include <utility>
#include <vector>

#include "common/parada.h"
#include "lab/experimentos/agregado.h"
#include "lab/experimentos/curvas.h"
#include "lab/experimentos/filas.h"
#include "lab/experimentos/progreso.h"

namespace quimeral::lab {

namespace {

// Every point's counts, kept to the end: a point may get runs in any round.
struct Punto {
  Agregado oAgregado;
  Curvas oCurvas;
  bool bAvisado = false;
  bool bRechazado = false;
  std::uint64_t iBienEnLaRonda = 0;
};

bool Cerrado(const Punto& u, double fAncho, std::uint64_t iHechas, std::uint64_t K) {
  if (iHechas >= K || u.bRechazado || u.iBienEnLaRonda == 0) return true;
  const std::optional<Intervalo> o = u.oAgregado.Finales().IntervaloT();
  return o && o->fAlto - o->fBajo <= fAncho;
}

}  // namespace

std::uint64_t MemoriaHastaIc(std::uint64_t iPuntos) {
  const std::uint64_t iPorPunto = sizeof(Punto) + sizeof(std::uint64_t);
  return iPuntos > UINT64_MAX / iPorPunto ? UINT64_MAX : iPuntos * iPorPunto;
}

Resultado CorrerHastaIc(const Plan& p, double fAncho, std::size_t iHilos, Progreso eProgreso,
                        Salidas& s, Totales& t, Dibujo* pDibujo) {
  const std::uint64_t P = p.oDiseno.Puntos();
  const std::uint64_t K = p.iReplicas;
  std::vector<Punto> oPuntos(P);
  std::vector<std::uint64_t> oAbiertos(P);
  for (std::uint64_t i = 0; i < P; ++i) oAbiertos[i] = i;
  Avisador oAvisador(eProgreso);
  Avance oAvance{0, P * K, 0, P, 0};
  for (std::uint64_t iDesde = 0; !oAbiertos.empty(); iDesde += kTandaIc) {
    const std::uint64_t m = std::min(kTandaIc, K - iDesde);
    for (const std::uint64_t i : oAbiertos) oPuntos[i].iBienEnLaRonda = 0;
    const auto Hacer = [&](std::uint64_t i) { return p.Correr(oAbiertos[i / m], iDesde + i % m); };
    const auto Tomar = [&](std::uint64_t i, const Corrida& c) -> Resultado {
      if (SenalDeParada() != 0) return {Estado::kSalidaFallida, {}};  // told by the caller
      const std::uint64_t iPunto = oAbiertos[i / m];
      Punto& u = oPuntos[iPunto];
      const FilaDeCorrida f{iPunto, p.Valores(iPunto), c.eEstado, c.oFiguras};
      t.Contar(p, iPunto, c, u.bAvisado);
      if (Resultado r = EntregarFila(s, f); !r.Bien()) return r;
      u.oAgregado.Anotar(f);
      u.bRechazado |= c.eEstado == EstadoDeCorrida::kRechazada;
      if (c.eEstado == EstadoDeCorrida::kBien) {
        ++u.iBienEnLaRonda;
        if (p.bCurvas) u.oCurvas.Anotar(c.oFiguras, c.oMuertes);
      }
      ++oAvance.iHechas;
      oAvisador.Anotar(oAvance);
      return Resultado{};
    };
    if (Resultado r = Recorrer(oAbiertos.size() * m, iHilos, Hacer, Tomar); !r.Bien()) return r;
    std::erase_if(oAbiertos,
                  [&](std::uint64_t i) { return Cerrado(oPuntos[i], fAncho, iDesde + m, K); });
    oAvance.iPuntosHechos = P - oAbiertos.size();
  }
  oAvisador.Terminar(oAvance);
  for (std::uint64_t i = 0; i < P; ++i) {
    const Punto& u = oPuntos[i];
    if (pDibujo != nullptr) pDibujo->Anotar(i, u.oAgregado, u.oCurvas);
    if (s.oAgregado.Abierto()) s.oAgregado.Escribir(u.oAgregado.Fila(i, p.Valores(i)));
    if (s.oCurvas.Abierto() && u.oCurvas.Corridas() > 0) {
      u.oCurvas.Escribir(i, p.oTope.value_or(u.oCurvas.Ultima()),
                         [&s](std::string_view x) { s.oCurvas.Escribir(x); });
    }
  }
  return {};
}

}  // namespace quimeral::lab
