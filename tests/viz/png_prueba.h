// Pictures as a person sees them: an SVG rendered by a real renderer
// (rsvg-convert) into a PNG, read back into pixels by a small reader of the
// 8-bit RGB and RGBA PNGs that renderer writes.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/prueba.h"

namespace quimeral::prueba {

// Turns an SVG string into pixels a test can probe. Renderizar writes the string to a temporary
// directory, has rsvg-convert draw it through the shell and hands the resulting PNG to LeerPng,
// which unpacks it into an Imagen. Tests then sample single pixels with En and compare them by
// Distancia, usually through EXPECT_CERCA. A failed command or an unsupported PNG arrives as an
// empty optional, so check it before sampling.
struct Color {
  int r, g, b;
};

// Rows run from the top, four bytes a pixel with no padding. En truncates its coordinates: in a
// picture 100 wide, (12.9, 3.2) is pixel 312, at byte 1248. The point must lie inside the picture,
// as nothing here checks it.
struct Imagen {
  int iAncho = 0, iAlto = 0;
  std::vector<std::uint8_t> pRgba;
  Color En(double x, double y) const {
    const int i = static_cast<int>(y) * iAncho + static_cast<int>(x);
    return {pRgba[4 * i], pRgba[4 * i + 1], pRgba[4 * i + 2]};
  }
};

inline bool HayHerramienta(const char* sNombre) {
  return std::system((std::string("command -v ") + sNombre + " >/dev/null 2>&1").c_str()) == 0;
}

// Four bytes, most significant first: 00 00 03 20 is 800. The cast to an unsigned byte comes first
// because char may be signed.
inline std::uint32_t Grande(const std::string& s, std::size_t i) {
  return (std::uint32_t{static_cast<std::uint8_t>(s[i])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(s[i + 1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(s[i + 2])} << 8) |
         std::uint32_t{static_cast<std::uint8_t>(s[i + 3])};
}

// PNG's predictor from left (a), above (b) and upper left (c): the one nearest a + b - c. Ties go
// to a, then b, and that order must stay. For 10, 20, 12 the target is 18, so 20 wins.
inline int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// The pixels of a non-interlaced 8-bit RGB or RGBA PNG; none otherwise.
inline std::optional<Imagen> LeerPng(const std::string& s) {
  if (s.size() < 8 || s.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  Imagen o;
  int iCanales = 0;
  std::string sDatos;
  for (std::size_t i = 8; i + 8 <= s.size();) {
    const std::uint32_t n = Grande(s, i);
    const std::string sTipo = s.substr(i + 4, 4);
    // A chunk is length, type, n bytes of data and a checksum, hence 12 + n; the checksum is not
    // verified.
    if (i + 12 + n > s.size()) return std::nullopt;
    if (sTipo == "IHDR") {
      o.iAncho = static_cast<int>(Grande(s, i + 8));
      o.iAlto = static_cast<int>(Grande(s, i + 12));
      const int iTipo = static_cast<std::uint8_t>(s[i + 17]);
      if (s[i + 16] != 8 || s[i + 20] != 0 || (iTipo != 2 && iTipo != 6)) return std::nullopt;
      iCanales = iTipo == 6 ? 4 : 3;
    } else if (sTipo == "IDAT") {
      // The IDAT chunks are pieces of one zlib stream, so they are joined before inflating.
      sDatos += s.substr(i + 8, n);
    }
    i += 12 + n;
  }
  const std::size_t iFila = static_cast<std::size_t>(o.iAncho) * iCanales;
  // Each row is preceded by one byte naming its filter.
  std::vector<std::uint8_t> pCrudo((iFila + 1) * static_cast<std::size_t>(o.iAlto));
  uLongf iLargo = pCrudo.size();
  // iCanales is still 0 if no IHDR was met. A stream that inflates to fewer bytes than the header
  // implies is refused too.
  if (iCanales == 0 ||
      uncompress(pCrudo.data(), &iLargo, reinterpret_cast<const Bytef*>(sDatos.data()),
                 sDatos.size()) != Z_OK ||
      iLargo != pCrudo.size()) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> pPlano(iFila * static_cast<std::size_t>(o.iAlto));
  for (int y = 0; y < o.iAlto; ++y) {
    const std::uint8_t iFiltro = pCrudo[y * (iFila + 1)];
    const std::uint8_t* pDe = &pCrudo[y * (iFila + 1) + 1];
    std::uint8_t* pA = &pPlano[y * iFila];
    // Filters refer to bytes already restored, so rows and bytes must go in order; neighbours
    // outside the picture count as 0.
    for (std::size_t i = 0; i < iFila; ++i) {
      const int a = i >= static_cast<std::size_t>(iCanales) ? pA[i - iCanales] : 0;
      const int b =
          y > 0 ? pA[static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(iFila)] : 0;
      const int c =
          y > 0 && i >= static_cast<std::size_t>(iCanales)
              ? pA[static_cast<std::ptrdiff_t>(i - iCanales) - static_cast<std::ptrdiff_t>(iFila)]
              : 0;
      int p = 0;
      switch (iFiltro) {
        case 0: p = 0; break;
        case 1: p = a; break;
        case 2: p = b; break;
        case 3: p = (a + b) / 2; break;
        case 4: p = Paeth(a, b, c); break;
        default: return std::nullopt;
      }
      // The sum wraps modulo 256, as the format requires: 250 + 10 gives 4.
      pA[i] = static_cast<std::uint8_t>(pDe[i] + p);
    }
  }
  // Filling with 255 leaves RGB pictures opaque, since their loop writes only three channels.
  o.pRgba.resize(static_cast<std::size_t>(o.iAncho) * o.iAlto * 4, 255);
  for (std::size_t i = 0; i < static_cast<std::size_t>(o.iAncho) * o.iAlto; ++i) {
    for (int k = 0; k < iCanales; ++k) o.pRgba[4 * i + k] = pPlano[i * iCanales + k];
  }
  return o;
}

// `sSvg` as rsvg-convert draws it (on white), or none when it fails.
inline std::optional<Imagen> Renderizar(const std::string& sSvg) {
  const DirectorioTemporal oDir;
  const std::string sOrden = "rsvg-convert -f png -b white -o '" +
                             (oDir.Ruta() / "p.png").string() + "' '" +
                             oDir.Escribir("p.svg", sSvg) + "'";
  if (std::system(sOrden.c_str()) != 0) return std::nullopt;
  return LeerPng(LeerArchivo(oDir.Ruta() / "p.png"));
}

// "#rrggbb", as the palette writes its colours.
inline Color DeHex(std::string_view s) {
  const auto n = std::strtoul(std::string(s.substr(1)).c_str(), nullptr, 16);
  return {static_cast<int>(n >> 16), static_cast<int>((n >> 8) & 0xFF), static_cast<int>(n & 0xFF)};
}

// The largest difference of a channel.
inline int Distancia(Color a, Color b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

}  // namespace quimeral::prueba

// A test that needs a renderer (or xmllint) is skipped where it is missing.
#define SALTAR_SIN(herramienta)                                                               \
  if (!prueba::HayHerramienta(herramienta)) {                                                 \
    GTEST_SKIP() << herramienta << " is not installed (Debian: librsvg2-bin, libxml2-utils)"; \
  }

// A colour written with braces needs parentheses around it, or the preprocessor splits it at its
// commas.
#define EXPECT_CERCA(oImagen, x, y, oColor, iTol) \
  EXPECT_LE(Distancia((oImagen).En(x, y), oColor), iTol) << "at " << (x) << "," << (y)
