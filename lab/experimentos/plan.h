// What every way of running an experiment shares: its plan (the base
// settings, the design, the seeds, this shard's runs), its files, its
// totals, and the running of a list of runs on threads with the results
// taken in order.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archivos/archivo.h"
#include "common/resultados.h"
#include "lab/experimentos/corrida.h"
#include "lab/experimentos/diseno.h"
#include "lab/experimentos/semillas.h"
#include "settings/configuracion.h"

namespace quimeral::lab {

// The runs of the experiment: run r is point r / K under its seed r % K
// (S + r % K: see semillas.h); a target's stages pick their own.
struct Plan {
  Configuracion oBase;
  Diseno oDiseno;
  std::vector<int> piCampos;  // each key's place in kClaves
  std::uint64_t iSemilla = 0, iReplicas = 1;
  bool bObjetivo = false;  // --until-ci: a point's runs are the pilot's, then as planned
  std::uint64_t iDesde = 0, iHasta = 0;  // this shard's runs
  bool bCurvas = false;
  std::optional<std::uint64_t> oTope;     // -n: the curves' last line
  const Presupuesto* pMemoria = nullptr;  // the memory the worlds in flight share
  // When the experiment began, before its design was made: progress counts
  // from there.
  std::chrono::steady_clock::time_point tInicio;

  std::uint64_t Punto(std::uint64_t r) const { return r / iReplicas; }
  ReglaDeSemillas Semillas() const { return {iSemilla, iReplicas, bObjetivo}; }
  // Point p's k-th seed.
  std::uint32_t SemillaDe(std::uint64_t p, std::uint64_t k) const {
    return static_cast<std::uint32_t>(SemillasDe(Semillas(), p).iPrimera + k);
  }
  std::uint32_t Semilla(std::uint64_t r) const { return SemillaDe(Punto(r), r % iReplicas); }
  std::uint64_t PrimeraDe(std::uint64_t p) const {
    return std::clamp(p * iReplicas, iDesde, iHasta);
  }
  std::vector<std::int32_t> Valores(std::uint64_t p) const;
  // The settings file, then --set, then the point's values.
  Configuracion ConfigDe(std::uint64_t p) const;
  // "point 3 (iXmax=5, iYmax=7)", in the reader's language; the picture
  // of curves takes what is between its parentheses.
  std::string Nombre(std::uint64_t p) const;
  // Point p's run under its k-th seed.
  Corrida Correr(std::uint64_t p, std::uint64_t k) const {
    return CorridaDe(ConfigDe(p), SemillaDe(p, k), bCurvas, *pMemoria);
  }
};

// The bytes of the largest world of this shard's points that fits in
// oMemoria (0 when none does), what the experiment's threads are cut to.
// A world's bytes grow with each count, so no point's world is larger than
// that of every key at its largest value in the design: when that one fits,
// it stands for them all. Else the points are looked at one by one, up to
// kPuntosRevisados of them; past that, a world that fits may be as large as
// any that fits.
inline constexpr std::uint64_t kPuntosRevisados = 100000;
std::uint64_t MayorMundoQueCabe(const Plan& p, const Presupuesto& oMemoria);

// Shard I of T takes runs [Corte(R, I, T), Corte(R, I + 1, T)):
// floor(R*I/T), worked out without overflow.
std::uint64_t Corte(std::uint64_t R, std::uint64_t i, std::uint64_t T);

// The experiment's totals, for the summary.
struct Totales {
  std::uint64_t iBien = 0, iRechazadas = 0, iSinMemoria = 0;
  std::uint64_t iPuntosRechazados = 0;
  // Counts run c of point p; when it did not go well and its point has
  // not yet said why (bAvisado), says so on standard error: the run goes
  // on, so this is told as it happens.
  void Contar(const Plan& p, std::uint64_t iPunto, const Corrida& c, bool& bAvisado);
};

// The experiment's files, each open from the start. With fFila, the rows
// go to it instead of oFilas (a caller that keeps them itself); false from
// it stops the experiment.
struct Salidas {
  Archivo oFilas, oAgregado, oCurvas, oResumen, oSensibilidad, oGrafico;
  std::function<bool(const FilaDeCorrida&)> fFila;
};
// Row f to where s sends rows; out with the rest of its block (Vaciar), or
// as the files are closed, so a stopped experiment keeps it.
[[nodiscard]] Resultado EntregarFila(Salidas& s, const FilaDeCorrida& f);
// Sends out the rows, aggregate rows and curves taken since the last time:
// one write each a block of runs.
[[nodiscard]] Resultado Vaciar(Salidas& s);

// Runs 0 .. n-1, each made by oHacer on one of up to iHilos threads and
// handed to oTomar in order on the calling thread, a block of runs at a
// time (hilos/en_orden.h), oFinDeBloque called after each block; a failure
// from either stops them, and so does a run whose status no row holds (its
// status and reasons are the result).
using Hacer = std::function<Corrida(std::uint64_t)>;
using Tomar = std::function<Resultado(std::uint64_t, const Corrida&)>;
using AlFinDeBloque = std::function<Resultado()>;
[[nodiscard]] Resultado Recorrer(std::uint64_t n, std::size_t iHilos, const Hacer& oHacer,
                                 const Tomar& oTomar, const AlFinDeBloque& oFinDeBloque = {});

}  // namespace quimeral::lab
