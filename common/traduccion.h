// Lab text in the reader's language. Messages are written in English in the
// code and looked up in the catalogs of the "quimeral" domain (po/), chosen
// by the locale's LC_MESSAGES (LC_ALL, LC_MESSAGES, LANG) and LANGUAGE; with
// no catalog for it, or before a language is chosen, the English text is
// the text. Never for the bytes of the no-argument program's output, the
// file formats or the column names: those are the same in every language.
//
// A message with values takes them by number, "{0} of {1} keys", so that a
// translation may put them in another order; "{{" and "}}" are braces.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quimeral {

inline constexpr const char* kDominioDeMensajes = "quimeral";

// The program's language, for the whole process: LC_MESSAGES from the
// environment (nothing else of the locale, so no number is written
// differently) and the catalogs beside the executable, in the build tree
// or under the install's share/locale.
void ElegirIdiomaDelPrograma();

// The same for code loaded into another program's process (the Python
// module), whose locale is not ours to change: LC_MESSAGES is read from the
// environment once, now, and every lookup is made under it, on any thread.
// The catalogs are looked for beside the loaded file that holds this code.
void ElegirIdiomaDeBiblioteca();

// The folder of catalogs nearest to the file `sArchivo` (its own folder,
// then each one above: FOLDER/locale or FOLDER/share/locale holding some
// LANG/LC_MESSAGES/quimeral.mo), else the install's; exposed for its tests.
std::string CarpetaDeCatalogos(const std::string& sArchivo);

// `sMsgid` in the chosen language.
const char* Traducir(const char* sMsgid);
// The form for n of a message with a singular and a plural (the language's
// own rule picks among its forms).
const char* TraducirPlural(const char* sSingular, const char* sPlural, std::uint64_t n);

// `sPlantilla` with each {i} replaced by oValores[i]. A {i} past the values,
// a brace that opens no number or is never closed, stay as they are: a
// translation with a mistake shows it instead of losing text.
std::string Formatear(std::string_view sPlantilla,
                      std::initializer_list<std::string_view> oValores);

namespace detalle {
inline std::string_view ComoTexto(std::string_view s) { return s; }
inline std::string_view ComoTexto(const std::string& s) { return s; }
inline std::string_view ComoTexto(const char* s) { return s; }
template <std::integral T>
std::string ComoTexto(T v) {
  return std::to_string(v);
}
template <typename... T>
std::string Rellenar(const char* sPlantilla, const T&... oValores) {
  // The values live until the end of the full expression.
  return Formatear(sPlantilla, {std::string_view(ComoTexto(oValores))...});
}
}  // namespace detalle

// A message translated, then its values put in: Tr("{0} points", 14).
template <typename... T>
std::string Tr(const char* sMsgid, const T&... oValores) {
  return detalle::Rellenar(Traducir(sMsgid), oValores...);
}

// The same for a message whose words follow the number n (a value like any
// other, written where the message says: TrPlural("{0} world", "{0} worlds",
// n, n)).
template <typename... T>
std::string TrPlural(const char* sSingular, const char* sPlural, std::uint64_t n,
                     const T&... oValores) {
  return detalle::Rellenar(TraducirPlural(sSingular, sPlural, n), oValores...);
}

}  // namespace quimeral
