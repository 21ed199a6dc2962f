/*
 * Turns the runs of an experiment into lines of comma-separated text and back. CabeceraDeFilas and
 * TextoDeFila write; ClavesDeCabecera recovers the keys from a header, and their count tells
 * LeerFila where the fields of each row lie. Both directions rest on the same field order and
 * status words, so a change to one side needs the same change to the other. Nothing is kept
 * between calls, and bad text comes back as no value, not as an error message.
 */
#include "lab/experimentos/filas.h"

#include <charconv>

#include "common/numero.h"

namespace quimeral::lab {

namespace {

// The seven fields after the keys. LeerFila counts on them by position, so one added here changes
// its 8 and its offsets too.
constexpr char kCampos[] = "seed,status,assembled,immortal,ends_after,steady_from,longest_life";

void AgregarOpcional(std::string& s, const std::optional<std::uint64_t>& o) {
  s += ',';
  if (o) s += std::to_string(*o);
}

// An empty field is no value; anything else must be a number.
bool Opcional(std::string_view s, std::optional<std::uint64_t>& o) {
  // o is left as it was, which for LeerFila's fresh row means no value.
  if (s.empty()) return true;
  o = NumeroExacto<std::uint64_t>(s);
  return o.has_value();
}

// Keeps empty fields, also a last one: "a,,": three fields, and "" gives one. The views point into
// s, which must outlive them.
std::vector<std::string_view> Campos(std::string_view s) {
  std::vector<std::string_view> o;
  for (std::size_t i = 0;;) {
    const std::size_t j = s.find(',', i);
    o.push_back(s.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (j == std::string_view::npos) return o;
    i = j + 1;
  }
}

}  // namespace

bool EsEstadoDeFila(Estado e) { return *NombreDeEstado(e) != '\0'; }

const char* NombreDeEstado(Estado e) {
  switch (e) {
    case Estado::kTerminado: return "ok";
    case Estado::kRechazado: return "refused";
    case Estado::kSinMemoria: return "memory";
    case Estado::kArchivoIlegible:
    case Estado::kSalidaFallida: break;
  }
  return "";
}

std::string CabeceraDeFilas(const std::vector<std::string>& sClaves) {
  std::string s = "point,";
  for (const std::string& c : sClaves) s += c + ",";
  return s + kCampos + "\n";
}

std::string TextoDeFila(const FilaDeCorrida& f) {
  std::string s = std::to_string(f.iPunto) + ",";
  for (const std::int32_t v : f.oValores) s += std::to_string(v) + ",";
  s += std::to_string(f.oFiguras.iSemilla) + "," + NombreDeEstado(f.eEstado);
  // Five commas leave the five figures empty and the field count unchanged: point 3, value 5, seed
  // 7, refused gives "3,5,7,refused,,,,,", nine fields for one key.
  if (f.eEstado != Estado::kTerminado) return s + ",,,,,\n";
  const Figuras& r = f.oFiguras;
  s += ',';
  s += std::to_string(r.iArmados);
  s += ',';
  s += std::to_string(r.iInmortales);
  AgregarOpcional(s, r.oFinal);
  AgregarOpcional(s, r.oEstable);
  AgregarOpcional(s, r.oVidaMasLarga);
  return s + "\n";
}

std::optional<std::vector<std::string>> ClavesDeCabecera(std::string_view sCabecera) {
  if (sCabecera.ends_with('\n')) sCabecera.remove_suffix(1);
  const std::string_view sFin = kCampos;
  // The two parts cannot overlap, as "point," has no 's' for the ending to start on; so the length
  // taken below cannot wrap below zero.
  if (!sCabecera.starts_with("point,") || !sCabecera.ends_with(sFin)) return std::nullopt;
  std::vector<std::string> sClaves;
  const std::string_view sMedio =
      sCabecera.substr(6, sCabecera.size() - 6 - sFin.size());  // "K1,...,Km," or ""
  // A header with no keys is valid: an empty list, not the nullopt of a bad header.
  if (sMedio.empty()) return sClaves;
  if (!sMedio.ends_with(',')) return std::nullopt;
  for (const std::string_view c : Campos(sMedio.substr(0, sMedio.size() - 1)))
    sClaves.emplace_back(c);
  return sClaves;
}

std::optional<FilaDeCorrida> LeerFila(std::string_view sFila, std::size_t iClaves) {
  const std::vector<std::string_view> c = Campos(sFila);
  // Point, keys and the seven fixed fields. This check makes every index below valid: with 2 keys
  // there are 10 fields, the seed at 3, the status at 4 and the figures from 5 to 9.
  if (c.size() != iClaves + 8) return std::nullopt;
  FilaDeCorrida f;
  const auto oPunto = NumeroExacto<std::uint64_t>(c[0]);
  const auto oSemilla = NumeroExacto<std::uint32_t>(c[iClaves + 1]);
  if (!oPunto || !oSemilla) return std::nullopt;
  f.iPunto = *oPunto;
  f.oFiguras.iSemilla = *oSemilla;
  for (std::size_t k = 0; k < iClaves; ++k) {
    const auto o = NumeroExacto<std::int32_t>(c[1 + k]);
    if (!o) return std::nullopt;
    f.oValores.push_back(*o);
  }
  const std::string_view sEstado = c[iClaves + 2];
  const std::size_t iFiguras = iClaves + 3;
  if (sEstado != "ok") {
    if (sEstado == "refused") {
      f.eEstado = Estado::kRechazado;
    } else if (sEstado == "memory") {
      f.eEstado = Estado::kSinMemoria;
    } else {
      return std::nullopt;
    }
    // A run that did not end well has no figures, so a row that carries one is refused.
    for (std::size_t i = iFiguras; i < c.size(); ++i) {
      if (!c[i].empty()) return std::nullopt;
    }
    return f;
  }
  const auto oArmados = NumeroExacto<std::uint64_t>(c[iFiguras]);
  const auto oInmortales = NumeroExacto<std::uint64_t>(c[iFiguras + 1]);
  if (!oArmados || !oInmortales) return std::nullopt;
  f.oFiguras.iArmados = *oArmados;
  f.oFiguras.iInmortales = *oInmortales;
  if (!Opcional(c[iFiguras + 2], f.oFiguras.oFinal) ||
      !Opcional(c[iFiguras + 3], f.oFiguras.oEstable) ||
      !Opcional(c[iFiguras + 4], f.oFiguras.oVidaMasLarga)) {
    return std::nullopt;
  }
  return f;
}

void AgregarDecimal(std::string& s, double f) {
  // The shortest form of a double takes at most 24 characters, so 32 always hold it and the error
  // code needs no check.
  char c[32];
  s.append(c, std::to_chars(c, c + sizeof c, f).ptr);
}

}  // namespace quimeral::lab
