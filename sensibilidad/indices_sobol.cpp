#include "sensibilidad/indices_sobol.h"

#include <algorithm>

#include "sensibilidad/saltelli.h"

namespace quimeral::sensibilidad {

namespace {

// The responses of the base rows used, k + 2 a row, in the design's places.
struct Tabla {
  std::size_t iClaves;
  std::vector<double> oValores;

  std::size_t Ancho() const { return iClaves + 2; }
  const double* Fila(std::uint64_t j) const { return oValores.data() + j * Ancho(); }
};

Tabla FilasCompletas(std::size_t iClaves, std::uint64_t iFilas, const Respuestas& f) {
  Tabla o{iClaves, {}};
  for (std::uint64_t j = 0; j < iFilas; ++j) {
    const auto pInicio = f.begin() + static_cast<std::ptrdiff_t>(j * o.Ancho());
    const auto pFin = pInicio + static_cast<std::ptrdiff_t>(o.Ancho());
    if (!std::all_of(pInicio, pFin, [](const std::optional<double>& v) { return v.has_value(); })) {
      continue;
    }
    for (auto p = pInicio; p != pFin; ++p) o.oValores.push_back(**p);
  }
  return o;
}

// The mean and the variance of f(A) and f(B) over the rows listed (two
// passes, so a large mean costs no precision).
struct Momentos {
  double fMedia, fVarianza;
};
Momentos DeAyB(const Tabla& t, const std::vector<std::uint64_t>& oFilas) {
  double fSuma = 0;
  for (const std::uint64_t j : oFilas) fSuma += t.Fila(j)[kLugarA] + t.Fila(j)[kLugarB];
  const double fCuantos = 2.0 * static_cast<double>(oFilas.size());
  const double fMedia = fSuma / fCuantos;
  double fCuadrados = 0;
  for (const std::uint64_t j : oFilas) {
    const double a = t.Fila(j)[kLugarA] - fMedia;
    const double b = t.Fila(j)[kLugarB] - fMedia;
    fCuadrados += a * a + b * b;
  }
  return {fMedia, fCuadrados / fCuantos};
}

// S1 and ST of key i over the rows listed.
IndiceSobol Indices(const Tabla& t, const std::vector<std::uint64_t>& oFilas, std::size_t i,
                    const Momentos& m) {
  double fPrimero = 0;
  double fTotal = 0;
  for (const std::uint64_t j : oFilas) {
    const double* p = t.Fila(j);
    const double fCambio = p[LugarAB(i)] - p[kLugarA];
    fPrimero += (p[kLugarB] - m.fMedia) * fCambio;
    fTotal += fCambio * fCambio;
  }
  const double n = static_cast<double>(oFilas.size());
  return {fPrimero / n / m.fVarianza, fTotal / (2.0 * n) / m.fVarianza, std::nullopt, std::nullopt};
}

}  // namespace

EstimacionSobol EstimarSobol(std::size_t iClaves, std::uint64_t iFilas, const Respuestas& f,
                             std::uint32_t iRemuestras, GeneradorDeDiseno oAzar) {
  const Tabla t = FilasCompletas(iClaves, iFilas, f);
  EstimacionSobol o;
  o.iUsadas = t.oValores.size() / t.Ancho();
  o.iOmitidas = iFilas - o.iUsadas;
  if (o.iUsadas < kMinimoDeFilasSobol) {
    o.eCalidad = Calidad::kPocasFilas;
    return o;
  }
  std::vector<std::uint64_t> oFilas(o.iUsadas);
  for (std::uint64_t j = 0; j < o.iUsadas; ++j) oFilas[j] = j;
  const Momentos m = DeAyB(t, oFilas);
  if (!(m.fVarianza > 0)) {
    o.eCalidad = Calidad::kSinVarianza;
    return o;
  }
  for (std::size_t i = 0; i < iClaves; ++i) o.oClaves.push_back(Indices(t, oFilas, i, m));
  if (iRemuestras == 0) return o;

  // Every resample serves every key, so the keys' intervals come from the
  // same resamples.
  std::vector<std::vector<double>> oS1(iClaves);
  std::vector<std::vector<double>> oST(iClaves);
  for (std::uint32_t b = 0; b < iRemuestras; ++b) {
    Remuestrear(oAzar, o.iUsadas, oFilas);
    const Momentos mb = DeAyB(t, oFilas);
    for (std::size_t i = 0; i < iClaves; ++i) {
      // A resample of equal values only has no variance: its indices are 0.
      const IndiceSobol x = mb.fVarianza > 0 ? Indices(t, oFilas, i, mb) : IndiceSobol{};
      oS1[i].push_back(x.fS1);
      oST[i].push_back(x.fST);
    }
  }
  for (std::size_t i = 0; i < iClaves; ++i) {
    o.oClaves[i].oS1 = Percentil95(oS1[i]);
    o.oClaves[i].oST = Percentil95(oST[i]);
  }
  return o;
}

}  // namespace quimeral::sensibilidad
