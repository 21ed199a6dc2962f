#include "settings/diagnostico.h"

#include <algorithm>
#include <limits>
#include <utility>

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
  if (iTotal_ > sLineas.size()) {
    const std::size_t iOtros = iTotal_ - sLineas.size();
    sLineas.push_back(
        TrPlural("... and {0} more warning", "... and {0} more warnings", iOtros, iOtros));
  }
  return sLineas;
}

std::string Citar(std::string_view sTexto) {
  static constexpr char kCifras[] = "0123456789ABCDEF";
  std::string s = "'";
  for (std::size_t i = 0; i < sTexto.size() && i < kLargoMostrado; ++i) {
    const auto c = static_cast<unsigned char>(sTexto[i]);
    if (c == '\t') {
      s += "\\t";
    } else if (c == '\r') {
      s += "\\r";
    } else if (c < 32 || c >= 127 || c == '\\') {
      s += "\\x";
      s += kCifras[c >> 4];
      s += kCifras[c & 15];
    } else {
      s += static_cast<char>(c);
    }
  }
  if (sTexto.size() > kLargoMostrado) s += "...";
  return s + "'";
}

}  // namespace quimeral
