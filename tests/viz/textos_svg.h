// The texts of a picture as the SVG writer puts them: each <text> element's
// attributes and what it says, read back by a plain scan.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quimeral::prueba {

struct TextoSvg {
  double x = 0, y = 0;
  std::string sLetra, sAncla, sTexto;  // font-size, text-anchor, content
};

// The value of attribute sNombre inside the tag sEtiqueta, or "".
inline std::string Atributo(std::string_view sEtiqueta, std::string_view sNombre) {
  std::string sBuscado(" ");
  sBuscado.append(sNombre).append("=\"");
  const std::size_t i = sEtiqueta.find(sBuscado);
  if (i == std::string_view::npos) return "";
  const std::size_t iDesde = i + sBuscado.size();
  return std::string(sEtiqueta.substr(iDesde, sEtiqueta.find('"', iDesde) - iDesde));
}

inline std::vector<TextoSvg> TextosSvg(const std::string& sSvg) {
  std::vector<TextoSvg> r;
  for (std::size_t i = sSvg.find("<text "); i != std::string::npos;
       i = sSvg.find("<text ", i + 1)) {
    const std::size_t iCierre = sSvg.find('>', i);
    const std::size_t iFin = sSvg.find("</text>", iCierre);
    if (iCierre == std::string::npos || iFin == std::string::npos) break;
    const std::string_view sEtiqueta(sSvg.data() + i, iCierre - i);
    r.push_back({std::stod(Atributo(sEtiqueta, "x")), std::stod(Atributo(sEtiqueta, "y")),
                 Atributo(sEtiqueta, "font-size"), Atributo(sEtiqueta, "text-anchor"),
                 sSvg.substr(iCierre + 1, iFin - iCierre - 1)});
  }
  return r;
}

}  // namespace quimeral::prueba
