#include "lab/experimentos/reanudar.h"

#include <cstdio>
#include <memory>
#include <system_error>

namespace quimeral::lab {

std::optional<Escaneo> Escanear(const std::filesystem::path& oRuta) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> p(std::fopen(oRuta.c_str(), "rb"),
                                                          &std::fclose);
  if (!p) return std::nullopt;
  Escaneo e;
  std::string sLinea;
  std::string sGrupo;  // first field of the last complete line
  std::uint64_t iPosicion = 0;
  std::uint64_t iInicioDeLinea = 0;
  char c[1 << 16];
  for (std::size_t n; (n = std::fread(c, 1, sizeof c, p.get())) > 0;) {
    for (std::size_t i = 0; i < n; ++i, ++iPosicion) {
      if (c[i] != '\n') {
        sLinea += c[i];
        continue;
      }
      const std::string sCampo = sLinea.substr(0, sLinea.find(','));
      if (e.iLineas == 0) e.sPrimera = sLinea;
      if (e.iLineas == 0 || sCampo != sGrupo) e.iInicioDelUltimoGrupo = iInicioDeLinea;
      sGrupo = sCampo;
      e.sUltima = std::move(sLinea);
      sLinea.clear();
      ++e.iLineas;
      e.iFin = iPosicion + 1;
      iInicioDeLinea = iPosicion + 1;
    }
  }
  if (std::ferror(p.get()) != 0) return std::nullopt;
  e.iTamano = iPosicion;
  return e;
}

bool Existe(const std::filesystem::path& oRuta) {
  std::error_code ec;
  return std::filesystem::exists(oRuta, ec);
}

bool Recortar(const std::filesystem::path& oRuta, std::uint64_t iTamano, std::string& sMotivo) {
  std::error_code ec;
  std::filesystem::resize_file(oRuta, iTamano, ec);
  if (ec) sMotivo = ec.message();
  return !ec;
}

}  // namespace quimeral::lab
