#include "lab/experimentos/hasta_ic.h"

#include <algorithm>
#include <vector>

#include "common/parada.h"
#include "lab/barridos/progreso.h"
#include "lab/experimentos/agregado.h"
#include "lab/experimentos/curvas.h"
#include "lab/experimentos/filas.h"

namespace quimeral::lab {

namespace {

// Every point's counts, kept to the end: a point gets runs in both stages.
struct Punto {
  Agregado oAgregado;
  Curvas oCurvas;
  bool bAvisado = false;
  std::uint64_t iHasta = 0;  // the seeds it gets: S .. S + iHasta - 1
};

// The runs of one stage: seeds [iDesde, u.iHasta) of every point listed,
// in point order.
struct Etapa {
  std::vector<std::uint64_t> oPuntos;
  std::vector<std::uint64_t> oInicios;  // where each point's runs start in the stage
  std::uint64_t iCorridas = 0;
};

// The seeds of stage runs after iDesde of every point that needs more.
Etapa HacerEtapa(const std::vector<Punto>& oPuntos, std::uint64_t iDesde) {
  Etapa e;
  for (std::uint64_t i = 0; i < oPuntos.size(); ++i) {
    if (oPuntos[i].iHasta <= iDesde) continue;
    e.oPuntos.push_back(i);
    e.oInicios.push_back(e.iCorridas);
    e.iCorridas += oPuntos[i].iHasta - iDesde;
  }
  return e;
}

// Every point's aggregate row and curves, once all are closed.
void EscribirPuntos(const Plan& p, const std::vector<Punto>& oPuntos, Salidas& s, Dibujo* pDibujo) {
  for (std::uint64_t i = 0; i < oPuntos.size(); ++i) {
    const Punto& u = oPuntos[i];
    if (pDibujo != nullptr) pDibujo->Anotar(i, u.oAgregado, u.oCurvas);
    if (s.oAgregado.Abierto()) s.oAgregado.Escribir(u.oAgregado.Fila(i, p.Valores(i)));
    if (s.oCurvas.Abierto() && u.oCurvas.Corridas() > 0) {
      u.oCurvas.Escribir(i, p.oTope.value_or(u.oCurvas.Ultima()),
                         [&s](std::string_view x) { s.oCurvas.Escribir(x); });
    }
  }
}

// The pilot fixes each point's runs; a refused point, or one none of whose
// runs went well, has had all it will get. The runs to make, in oAvance.
void Planear(const Objetivo& oObjetivo, std::vector<Punto>& oPuntos, Avance& oAvance) {
  const std::uint64_t n0 = kPiloto;
  oAvance.iTotal = oAvance.iHechas;
  for (Punto& u : oPuntos) {
    if (!u.oAgregado.Rechazado() && u.oAgregado.CorridasDelPiloto() > 0) {
      const std::uint64_t m = oObjetivo.Segunda();
      u.iHasta = n0 + std::min(m, u.oAgregado.Pedidas().value_or(m));
    }
    oAvance.iTotal += u.iHasta - n0;
    oAvance.iPuntosHechos += u.iHasta == n0 ? 1 : 0;
  }
}

}  // namespace

std::uint64_t MemoriaHastaIc(std::uint64_t iPuntos) {
  const std::uint64_t iPorPunto = sizeof(Punto);
  return iPuntos > UINT64_MAX / iPorPunto ? UINT64_MAX : iPuntos * iPorPunto;
}

Resultado CorrerHastaIc(const Plan& p, const Objetivo& oObjetivo, std::size_t iHilos,
                        Progreso eProgreso, Salidas& s, Totales& t, Dibujo* pDibujo) {
  const std::uint64_t P = p.oDiseno.Puntos();
  const std::uint64_t K = p.iReplicas;
  const std::uint64_t n0 = kPiloto;
  std::vector<Punto> oPuntos(P, Punto{Agregado(oObjetivo), Curvas(), false, n0});
  Avisador oAvisador(eProgreso, p.tInicio);
  // Until the pilots are in, K runs a point is all that is known.
  Avance oAvance{0, P * K, 0, P, 0};
  std::uint64_t iDesde = 0;
  for (int iVuelta = 0; iVuelta < 2; ++iVuelta) {
    const Etapa e = HacerEtapa(oPuntos, iDesde);
    // The stage's run i: the point whose runs hold it, and its seed offset.
    const auto Ubicar = [&e, iDesde](std::uint64_t i) {
      const std::size_t j = static_cast<std::size_t>(
          std::upper_bound(e.oInicios.begin(), e.oInicios.end(), i) - e.oInicios.begin() - 1);
      return std::pair{e.oPuntos[j], iDesde + (i - e.oInicios[j])};
    };
    const auto Hacer = [&](std::uint64_t i) {
      const auto [iPunto, k] = Ubicar(i);
      return p.Correr(iPunto, k);
    };
    const auto Tomar = [&](std::uint64_t i, const Corrida& c) -> Resultado {
      if (SenalDeParada() != 0) return {Estado::kSalidaFallida, {}};  // told by the caller
      const auto [iPunto, k] = Ubicar(i);
      Punto& u = oPuntos[iPunto];
      const FilaDeCorrida f{iPunto, p.Valores(iPunto), c.eEstado, c.oFiguras};
      t.Contar(p, iPunto, c, u.bAvisado);
      if (Resultado r = EntregarFila(s, f); !r.Bien()) return r;
      u.oAgregado.Anotar(f);
      // The curves, as the aggregate, are those of the second stage.
      if (iVuelta == 1 && c.eEstado == Estado::kTerminado && p.bCurvas) {
        u.oCurvas.Anotar(c.oFiguras, c.oMuertes);
      }
      ++oAvance.iHechas;
      if (iVuelta == 1 && k + 1 == u.iHasta) ++oAvance.iPuntosHechos;
      return Resultado{};
    };
    // A block's rows go out in one write.
    const auto FinDeBloque = [&] {
      oAvisador.Anotar(oAvance);
      return Vaciar(s);
    };
    if (Resultado r = Recorrer(e.iCorridas, iHilos, Hacer, Tomar, FinDeBloque); !r.Bien()) {
      return r;
    }
    if (iVuelta == 1) break;
    Planear(oObjetivo, oPuntos, oAvance);
    oAvisador.Anotar(oAvance);
    iDesde = n0;
  }
  oAvisador.Terminar(oAvance);
  EscribirPuntos(p, oPuntos, s, pDibujo);
  return {};
}

}  // namespace quimeral::lab
