/*
 * Builds the list of points an experiment runs, each point giving one 32-bit value to every varied
 * key. Variations parsed from --vary text become either a grid, whose points are computed from the
 * lists on demand, or a Latin hypercube sample, stored as a table. A design file also becomes a
 * table: LectorDeDiseno takes it line by line, header first, and Fin hands over the result.
 * Parsers report failure through their return value and put the reason in sError.
 */
#include "lab/experimentos/diseno.h"

#include <algorithm>
#include <utility>

#include "common/numero.h"
#include "common/texto.h"
#include "common/traduccion.h"
#include "settings/configuracion.h"
#include "settings/revisor.h"

namespace quimeral::lab {

namespace {

// Gives one piece more than there are separators, so the result is never empty: "" gives one empty
// piece and "a,,b" gives three. The pieces are views into s and must not outlive its text.
std::vector<std::string_view> Partir(std::string_view s, char c) {
  std::vector<std::string_view> o;
  for (std::size_t i = 0;;) {
    const std::size_t j = s.find(c, i);
    o.push_back(s.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (j == std::string_view::npos) return o;
    i = j + 1;
  }
}

// A design file's field without the blanks around it ("40, 300").
std::string_view SinBlancos(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string NoEsEntero(std::string_view s) {
  return Tr("{0} is not a 32-bit integer (-2147483648 to 2147483647)", Citado(s));
}

// An unknown key of a design, with the key it most likely meant.
std::string ClaveDesconocida(std::string_view sClave) {
  const int k = ClaveParecida(sClave);
  if (k < 0) return Tr("no key {0}", Citado(sClave));
  return Tr("no key {0}; did you mean {1}?", Citado(sClave),
            kClaves[static_cast<std::size_t>(k)].sNombre);
}

// FIRST:LAST[:STEP] into its values; sError when it is not one.
bool Rango(std::string_view sTexto, Variacion& v, std::string& sError) {
  // The caller comes here only when the text has a ':', so there are at least two parts.
  const std::vector<std::string_view> oPartes = Partir(sTexto, ':');
  if (oPartes.size() > 3) {
    sError = Tr("expected FIRST:LAST or FIRST:LAST:STEP");
    return false;
  }
  // Held in 64 bits because the distance between two 32-bit ends can reach 2^32 - 1; that distance
  // times a 32-bit step still fits.
  std::int64_t iPartes[3] = {0, 0, 0};
  for (std::size_t i = 0; i < oPartes.size(); ++i) {
    const auto o = NumeroExacto<std::int32_t>(oPartes[i]);
    if (!o) {
      sError = NoEsEntero(oPartes[i]);
      return false;
    }
    iPartes[i] = *o;
  }
  const std::int64_t iPrimero = iPartes[0];
  const std::int64_t iUltimo = iPartes[1];
  // Without a step the range walks by one towards LAST, so 10:1 counts down.
  const std::int64_t iPaso = oPartes.size() == 3 ? iPartes[2] : (iUltimo >= iPrimero ? 1 : -1);
  if (iPaso == 0) {
    sError = Tr("the step cannot be 0");
    return false;
  }
  // A negative product means that distance and step have opposite signs. Equal ends give 0 and
  // pass with any nonzero step, as a single value.
  if ((iUltimo - iPrimero) * iPaso < 0) {
    sError = Tr("the step {0} moves away from {1}", iPaso, iUltimo);
    return false;
  }
  // The division drops the remainder, so LAST is included only when the step lands on it: 1:10:4
  // gives 9 / 4 + 1 = 3 values, which are 1, 5 and 9.
  const std::uint64_t iCuantos = static_cast<std::uint64_t>((iUltimo - iPrimero) / iPaso) + 1;
  v.bRango = oPartes.size() == 2;
  v.bBajando = iUltimo < iPrimero;
  v.iDesde = static_cast<std::int32_t>(std::min(iPrimero, iUltimo));
  v.iHasta = static_cast<std::int32_t>(std::max(iPrimero, iUltimo));
  // A range without a step that is too long to list is still accepted, since a sample needs only
  // its two ends. It is marked bSoloMuestra and its oValores stays empty, which as a grid list
  // would make the product of points 0.
  if (iCuantos > kMaxValoresDeVariacion && v.bRango) {
    v.bSoloMuestra = true;
    return true;
  }
  if (iCuantos > kMaxValoresDeVariacion) {
    sError = Tr("{0} values; at most {1}", iCuantos, kMaxValoresDeVariacion);
    return false;
  }
  for (std::uint64_t i = 0; i < iCuantos; ++i) {
    v.oValores.push_back(
        static_cast<std::int32_t>(iPrimero + static_cast<std::int64_t>(i) * iPaso));
  }
  return true;
}

bool Lista(std::string_view sTexto, Variacion& v, std::string& sError) {
  const std::vector<std::string_view> oPartes = Partir(sTexto, ',');
  if (oPartes.size() > kMaxValoresDeVariacion) {
    sError = Tr("at most {0} values", kMaxValoresDeVariacion);
    return false;
  }
  for (const std::string_view s : oPartes) {
    const auto o = NumeroExacto<std::int32_t>(s);
    if (!o) {
      sError = NoEsEntero(s);
      return false;
    }
    v.oValores.push_back(*o);
  }
  return true;
}

}  // namespace

// Splits at the first '='. A ':' anywhere in what follows makes it a range, otherwise it is a
// comma list, so the two forms cannot be mixed.
std::optional<Variacion> AnalizarVariacion(std::string_view sTexto, std::string& sError) {
  const std::string sVariacion = Escapado(sTexto);
  const std::size_t iIgual = sTexto.find('=');
  if (iIgual == std::string_view::npos) {
    sError = Tr("--vary {0}: expected KEY=LIST", sVariacion);
    return std::nullopt;
  }
  Variacion v;
  v.sClave = std::string(sTexto.substr(0, iIgual));
  if (IndiceClave(v.sClave) < 0) {
    sError = Tr("--vary {0}: {1}", sVariacion, ClaveDesconocida(v.sClave));
    return std::nullopt;
  }
  const std::string_view sLista = sTexto.substr(iIgual + 1);
  std::string sPorque;
  const bool bBien = sLista.find(':') != std::string_view::npos ? Rango(sLista, v, sPorque)
                                                                : Lista(sLista, v, sPorque);
  if (!bBien) {
    sError = Tr("--vary {0}: {1}", sVariacion, sPorque);
    return std::nullopt;
  }
  return v;
}

Diseno Diseno::Rejilla(std::vector<Variacion> oVariaciones) {
  Diseno d;
  d.iPuntos_ = 1;
  for (Variacion& v : oVariaciones) {
    d.sClaves_.push_back(v.sClave);
    // Callers keep the product within kMaxPuntos, so it cannot wrap.
    d.iPuntos_ *= v.oValores.size();
    d.oListas_.push_back(std::move(v.oValores));
  }
  return d;
}

// oValores holds the points one after another, each with its values in the order of sClaves. The
// count is taken before both vectors are moved from.
Diseno Diseno::Tabla(std::vector<std::string> sClaves, std::vector<std::int32_t> oValores) {
  Diseno d;
  d.iPuntos_ = sClaves.empty() ? 0 : oValores.size() / sClaves.size();
  d.sClaves_ = std::move(sClaves);
  d.oTabla_ = std::move(oValores);
  return d;
}

// Dividing by the sizes of the lists after k leaves k's digit lowest, and the remainder picks its
// value. With lists of 2 and 3 values, point 4 takes index 4 % 3 = 1 in the second and (4 / 3) % 2
// = 1 in the first. The last key therefore varies fastest. A table does no such wrapping, so p
// must be below the number of points.
std::int32_t Diseno::Valor(std::uint64_t p, std::size_t k) const {
  if (oListas_.empty()) return oTabla_[p * sClaves_.size() + k];
  // Point p in mixed radix, the last key's digit the lowest.
  for (std::size_t j = oListas_.size() - 1; j > k; --j) p /= oListas_[j].size();
  return oListas_[k][p % oListas_[k].size()];
}

std::string CabeceraDeDiseno(const Diseno& oDiseno) {
  std::string s;
  for (const std::string& c : oDiseno.Claves()) {
    if (!s.empty()) s += ',';
    s += c;
  }
  return s += '\n';
}

std::string FilaDeDiseno(const Diseno& oDiseno, std::uint64_t p) {
  std::string s;
  for (std::size_t k = 0; k < oDiseno.Claves().size(); ++k) {
    if (k > 0) s += ',';
    s += std::to_string(oDiseno.Valor(p, k));
  }
  return s += '\n';
}

std::string DisenoCsv(const Diseno& oDiseno) {
  std::string s = CabeceraDeDiseno(oDiseno);
  for (std::uint64_t p = 0; p < oDiseno.Puntos(); ++p) s += FilaDeDiseno(oDiseno, p);
  return s;
}

bool LectorDeDiseno::Linea(std::uint64_t iLinea, std::string_view s, std::string& sError) {
  if (s.empty()) {
    // An empty line is only remembered here, because it matters only if more text follows; empty
    // lines at the end of the file are thus ignored. The first of a group is kept, so that the
    // error names it.
    if (iVacia_ == 0) iVacia_ = iLinea;
    return true;
  }
  if (bCabecera_) {
    // An empty line before this one is a row with no values.
    if (iVacia_ != 0 && !Fila(iVacia_, "", sError)) return false;
    iVacia_ = 0;
    return Fila(iLinea, s, sError);
  }
  if (iLinea > 1) {
    sError = Tr("line 1: expected a header of keys, and it is empty");
    return false;
  }
  // The UTF-8 byte order mark would otherwise stick to the first key and make it unknown.
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  for (std::string_view c : Partir(s, ',')) {
    c = SinBlancos(c);
    if (IndiceClave(c) < 0) {
      sError = Tr("line {0}: {1}", 1, ClaveDesconocida(c));
      return false;
    }
    if (std::find(sClaves_.begin(), sClaves_.end(), c) != sClaves_.end()) {
      sError = Tr("line 1: the key {0} is repeated", Citado(c));
      return false;
    }
    sClaves_.emplace_back(c);
  }
  bCabecera_ = true;
  return true;
}

bool LectorDeDiseno::Fila(std::uint64_t iLinea, std::string_view s, std::string& sError) {
  // The header has at least one key once it is accepted, so the division is sound. A row that
  // fails midway leaves its earlier values in oValores_, so reading must stop at the first false.
  if (oValores_.size() / sClaves_.size() >= kMaxPuntos) {
    sError = Tr("line {0}: at most {1} points", iLinea, kMaxPuntos);
    return false;
  }
  const std::vector<std::string_view> oCampos = Partir(s, ',');
  if (oCampos.size() != sClaves_.size()) {
    sError = Tr("line {0}: {1}; the header has {2}", iLinea,
                TrPlural("{0} value", "{0} values", oCampos.size(), oCampos.size()),
                TrPlural("{0} key", "{0} keys", sClaves_.size(), sClaves_.size()));
    return false;
  }
  for (std::string_view c : oCampos) {
    c = SinBlancos(c);
    const auto o = NumeroExacto<std::int32_t>(c);
    if (!o) {
      sError = Tr("line {0}: {1}", iLinea, NoEsEntero(c));
      return false;
    }
    // Room is secured before each value, so push_back never grows the array by itself and goes
    // past the budget.
    if (!oCupo_.Sitio(oValores_)) {
      sError = Tr("line {0}: the design's points read so far {1}; ask for fewer points", iLinea,
                  oCupo_.Falta());
      return false;
    }
    oValores_.push_back(*o);
  }
  return true;
}

// Moves the keys and values out, so it can give the design only once.
std::optional<Diseno> LectorDeDiseno::Fin(std::string& sError) {
  if (!bCabecera_) {
    sError = Tr("line 1: expected a header of keys, and the file is empty");
    return std::nullopt;
  }
  if (oValores_.empty()) {
    sError = Tr("no point at all (one row a point after the header)");
    return std::nullopt;
  }
  return Diseno::Tabla(std::move(sClaves_), std::move(oValores_));
}

std::optional<Diseno> LeerDisenoCsv(std::string_view sTexto, std::string& sError) {
  LectorDeDiseno oLector;
  std::vector<std::string_view> oLineas = Partir(sTexto, '\n');
  if (!oLineas.empty() && oLineas.back().empty()) oLineas.pop_back();  // after the last line end
  for (std::size_t i = 0; i < oLineas.size(); ++i) {
    std::string_view l = oLineas[i];
    if (l.ends_with('\r')) l.remove_suffix(1);  // written on Windows
    if (!oLector.Linea(i + 1, l, sError)) return std::nullopt;
  }
  return oLector.Fin(sError);
}

// Divides each key's range into iPuntos strata and draws one integer from each, so no value
// repeats within a key. Every key has its own shuffle, which decides the stratum each point gets.
// All draws come from one generator, key after key, so the order of the variations affects the
// sample as the seed does.
std::optional<Diseno> MuestraLatina(const std::vector<Variacion>& oVariaciones,
                                    std::uint64_t iPuntos, std::uint64_t iSemilla,
                                    std::string& sError) {
  const std::size_t m = oVariaciones.size();
  std::vector<std::int32_t> oValores(iPuntos * m);
  std::vector<std::uint64_t> oEstratos(iPuntos);
  GeneradorDeDiseno oAzar(iSemilla);
  for (std::size_t k = 0; k < m; ++k) {
    const Variacion& v = oVariaciones[k];
    const std::uint64_t W = static_cast<std::uint64_t>(std::int64_t{v.iHasta} - v.iDesde) + 1;
    // With fewer integers than points some stratum would be empty and leave nothing to draw from.
    if (W < iPuntos) {
      sError = Tr("--vary {0}={1}:{2} has {3} integers, fewer than the {4} points of --sample",
                  v.sClave, v.iDesde, v.iHasta, W, iPuntos);
      return std::nullopt;
    }
    for (std::uint64_t i = 0; i < iPuntos; ++i) oEstratos[i] = i;
    // A Fisher-Yates shuffle: the last of the first i strata is swapped with one drawn among them,
    // then i shrinks.
    for (std::uint64_t i = iPuntos; i > 1; --i)
      std::swap(oEstratos[i - 1], oEstratos[oAzar.Menor(i)]);
    // W <= 2^32 and s < 2^20, so s * W fits in 64 bits.
    const auto Corte = [&](std::uint64_t s) { return s * W / iPuntos; };
    for (std::uint64_t i = 0; i < iPuntos; ++i) {
      const std::uint64_t s = oEstratos[i];
      // Stratum s runs from Corte(s) up to, but not including, Corte(s + 1). For 0:9 and 4 points
      // the cuts are 0, 2, 5, 7 and 10, so the strata are 0-1, 2-4, 5-6 and 7-9.
      const std::uint64_t iDentro = oAzar.Menor(Corte(s + 1) - Corte(s));
      // Filled key by key but laid out point by point, as Tabla expects.
      oValores[i * m + k] =
          static_cast<std::int32_t>(v.iDesde + static_cast<std::int64_t>(Corte(s) + iDentro));
    }
  }
  std::vector<std::string> sClaves;
  sClaves.reserve(m);
  for (const Variacion& v : oVariaciones) sClaves.push_back(v.sClave);
  return Diseno::Tabla(std::move(sClaves), std::move(oValores));
}

}  // namespace quimeral::lab
