/*
 * Collects warnings under a fixed cap and hands them back in display order. Each one carries a
 * sort place, which is its line number or a value before or after all lines, and a running number
 * that settles ties. Once the store is full, a new warning either replaces the one that would be
 * shown last or is merely counted. Sorting waits until the lines are asked for.
 */
#include "settings/diagnostico.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "common/texto.h"
#include "common/traduccion.h"

namespace quimeral {

namespace {

constexpr std::int64_t kAntesDeLasLineas = 0;
constexpr std::int64_t kTrasLasLineas = std::numeric_limits<std::int64_t>::max();

}  // namespace

Diagnostico::Diagnostico(std::string sArchivo) : sArchivo_(std::move(sArchivo)) {}

void Diagnostico::EnLinea(std::int64_t iLinea, std::string_view sTexto) {
  Agregar(iLinea, sArchivo_ + ":" + std::to_string(iLinea) + ": " + std::string(sTexto));
}

void Diagnostico::EnArchivo(std::string_view sTexto, bool bAlFinal) {
  Agregar(bAlFinal ? kTrasLasLineas : kAntesDeLasLineas, sArchivo_ + ": " + std::string(sTexto));
}

void Diagnostico::Agregar(std::int64_t iOrden, std::string sTexto) {
  const std::size_t iNumero = iTotal_++;
  Aviso oNuevo{iOrden, iNumero, std::move(sTexto)};
  if (oAvisos_.size() < kTopeAvisos) {
    oAvisos_.push_back(std::move(oNuevo));
    return;
  }
  // Full: the new one takes the place of the last shown, if it comes first.
  const auto Antes = [](const Aviso& a, const Aviso& b) {
    return a.iOrden != b.iOrden ? a.iOrden < b.iOrden : a.iNumero < b.iNumero;
  };
  const auto pUltimo = std::max_element(oAvisos_.begin(), oAvisos_.end(), Antes);
  if (Antes(oNuevo, *pUltimo)) *pUltimo = std::move(oNuevo);
}

std::vector<std::string> Diagnostico::Lineas() const {
  std::vector<Aviso> oOrdenados = oAvisos_;
  std::sort(oOrdenados.begin(), oOrdenados.end(), [](const Aviso& a, const Aviso& b) {
    return a.iOrden != b.iOrden ? a.iOrden < b.iOrden : a.iNumero < b.iNumero;
  });
  std::vector<std::string> sLineas;
  sLineas.reserve(oOrdenados.size() + 1);
  for (Aviso& o : oOrdenados) sLineas.push_back(std::move(o.sTexto));
  // The total includes the dropped ones: 23 given and 20 kept add a line for 3 more.
  if (iTotal_ > sLineas.size()) {
    const std::size_t iOtros = iTotal_ - sLineas.size();
    sLineas.push_back(
        TrPlural("... and {0} more warning", "... and {0} more warnings", iOtros, iOtros));
  }
  return sLineas;
}

std::string Citar(std::string_view sTexto) {
  if (sTexto.size() <= kLargoMostrado) return Citado(sTexto);
  // Cut before quoting, so an escape is not split, though the quoted text may exceed 40
  // characters.
  std::string s = Citado(sTexto.substr(0, kLargoMostrado));
  return s.insert(s.size() - 1, "...");
}

}  // namespace quimeral
