// A picture written as SVG text, piece by piece. Numbers go out with one
// decimal, text is escaped for XML (bytes outside printable ASCII become
// '?', so any file name gives well-formed XML), and every text uses the
// generic sans-serif family so no installed font is needed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quimeral::viz {

// Text sizes, in picture units (pixels at the default size).
inline constexpr double kLetraTitulo = 18;
inline constexpr double kLetra = 13;
inline constexpr double kLetraChica = 11;

enum class Ancla { kInicio, kMedio, kFin };

class Svg {
 public:
  // Starts a picture of the given size on a white background.
  Svg(double fAncho, double fAlto);

  // Appends raw markup; the caller keeps it well formed.
  void Crudo(std::string_view s) { sTexto_ += s; }
  void Numero(double f);

  void Rectangulo(double x, double y, double w, double h, std::string_view sEstilo);
  void Linea(double x1, double y1, double x2, double y2, std::string_view sEstilo);
  void Circulo(double x, double y, double r);  // inherits the group's style
  void Texto(double x, double y, std::string_view sTexto, double fLetra = kLetra,
             Ancla eAncla = Ancla::kInicio, std::string_view sEstilo = "");
  // A text turned a quarter left (a vertical axis label), centred on x, y.
  void TextoVertical(double x, double y, std::string_view sTexto);

  void AbrirGrupo(std::string_view sEstilo);
  void CerrarGrupo() { sTexto_ += "</g>\n"; }

  // Closes the picture and hands over its text.
  std::string Terminar() &&;

 private:
  std::string sTexto_;
};

}  // namespace quimeral::viz
