/*
 * Builds an SVG document by appending to a single string, sTexto_. The constructor writes the
 * header and background, the drawing methods add elements in call order, which is also the
 * painting order, and Terminar closes the root element and gives the string away. Coordinates and
 * sizes pass through Numero and visible text through Escapar, but style strings are copied as they
 * come, so callers must supply well-formed attributes.
 */
#include "viz/svg.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace quimeral::viz {

namespace {

const char* NombreDeAncla(Ancla e) {
  switch (e) {
    case Ancla::kInicio: return "start";
    case Ancla::kMedio: return "middle";
    case Ancla::kFin: return "end";
  }
  return "start";
}

// `s` with &, <, >, " escaped and bytes outside printable ASCII as '?'.
std::string Escapar(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (const char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default: r += (c >= ' ' && c <= '~') ? c : '?';
    }
  }
  return r;
}

}  // namespace

Svg::Svg(double fAncho, double fAlto)
    : sTexto_(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
          "width=\"") {
  Numero(fAncho);
  sTexto_ += "\" height=\"";
  Numero(fAlto);
  sTexto_ += "\" viewBox=\"0 0 ";
  // The viewBox repeats the size, so one unit is one pixel by default and the picture can still be
  // scaled.
  Numero(fAncho);
  sTexto_ += ' ';
  Numero(fAlto);
  sTexto_ += "\" font-family=\"sans-serif\">\n";
  Rectangulo(0, 0, fAncho, fAlto, "fill=\"#FFFFFF\"");
}

void Svg::Numero(double f) {
  // One decimal is a tenth of a pixel: finer than any screen shows.
  const double fRedondo = std::round(f * 10) / 10;
  char c[32];
  // to_chars ignores the locale, so the decimal separator stays a point. Whole values lose their
  // decimal: 12.96 rounds to 13 and prints "13", 12.34 prints "12.3". Comparing with 0 turns the
  // negative zero that -0.04 rounds to into "0".
  const auto r = std::to_chars(c, c + sizeof c, fRedondo == 0 ? 0.0 : fRedondo,
                               std::chars_format::fixed, std::fmod(fRedondo, 1) == 0 ? 0 : 1);
  sTexto_.append(c, r.ptr);
}

void Svg::Rectangulo(double x, double y, double w, double h, std::string_view sEstilo) {
  sTexto_ += "<rect x=\"";
  Numero(x);
  sTexto_ += "\" y=\"";
  Numero(y);
  sTexto_ += "\" width=\"";
  Numero(w);
  sTexto_ += "\" height=\"";
  Numero(h);
  sTexto_ += "\" ";
  sTexto_ += sEstilo;
  sTexto_ += "/>\n";
}

void Svg::Linea(double x1, double y1, double x2, double y2, std::string_view sEstilo) {
  sTexto_ += "<line x1=\"";
  Numero(x1);
  sTexto_ += "\" y1=\"";
  Numero(y1);
  sTexto_ += "\" x2=\"";
  Numero(x2);
  sTexto_ += "\" y2=\"";
  Numero(y2);
  sTexto_ += "\" ";
  sTexto_ += sEstilo;
  sTexto_ += "/>\n";
}

void Svg::Circulo(double x, double y, double r) {
  sTexto_ += "<circle cx=\"";
  Numero(x);
  sTexto_ += "\" cy=\"";
  Numero(y);
  sTexto_ += "\" r=\"";
  Numero(r);
  sTexto_ += "\"/>\n";
}

void Svg::Texto(double x, double y, std::string_view sTexto, double fLetra, Ancla eAncla,
                std::string_view sEstilo) {
  sTexto_ += "<text x=\"";
  Numero(x);
  sTexto_ += "\" y=\"";
  Numero(y);
  sTexto_ += "\" font-size=\"";
  Numero(fLetra);
  sTexto_ += "\" text-anchor=\"";
  sTexto_ += NombreDeAncla(eAncla);
  sTexto_ += "\" ";
  sTexto_ += sEstilo;
  sTexto_ += '>';
  sTexto_ += Escapar(sTexto);
  sTexto_ += "</text>\n";
}

void Svg::TextoVertical(double x, double y, std::string_view sTexto) {
  sTexto_ += "<g transform=\"translate(";
  Numero(x);
  sTexto_ += ' ';
  Numero(y);
  // The text is placed at 0, 0 inside the group so that it turns about (x, y); given its own
  // coordinates, it would swing away from that point.
  sTexto_ += ") rotate(-90)\">";
  Texto(0, 0, sTexto, kLetra, Ancla::kMedio);
  sTexto_ += "</g>\n";
}

void Svg::AbrirGrupo(std::string_view sEstilo) {
  sTexto_ += "<g ";
  sTexto_ += sEstilo;
  sTexto_ += ">\n";
}

// Callable only on an rvalue, as the text is moved out and the picture is spent afterwards. Groups
// must be closed before this.
std::string Svg::Terminar() && {
  sTexto_ += "</svg>\n";
  return std::move(sTexto_);
}

}  // namespace quimeral::viz
