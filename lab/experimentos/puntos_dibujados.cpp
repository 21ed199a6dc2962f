/*
 * Turns a list such as "0,5,9-12" into ascending point numbers, or into a reason for refusing it.
 * LeerPuntosDibujados cuts the list at its commas, has Numero read the two ends of a piece, and
 * expands the range after checking its size. Repeats are looked for once, after sorting.
 */
#include "lab/experimentos/puntos_dibujados.h"

#include <algorithm>
#include <charconv>

#include "common/texto.h"
#include "common/traduccion.h"
#include "viz/experimentos.h"

namespace quimeral::lab {
namespace {

// A point number: decimal digits only, no sign, no blank.
std::optional<std::uint64_t> Numero(std::string_view s) {
  std::uint64_t v = 0;
  const char* pFin = s.data() + s.size();
  // The empty test comes first, as front() needs a character.
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  const auto [p, ec] = std::from_chars(s.data(), pFin, v);
  // An overflow sets ec; trailing text leaves p short of the end, so the "2-3" of "1-2-3" is
  // refused here.
  if (ec != std::errc() || p != pFin) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::vector<std::uint64_t>> LeerPuntosDibujados(std::string_view sLista,
                                                              std::string& sError) {
  std::vector<std::uint64_t> oPuntos;
  std::size_t iDesde = 0;
  // With <=, the empty piece after a last comma, or an empty list, is still read and refused.
  while (iDesde <= sLista.size()) {
    const std::size_t iComa = std::min(sLista.find(',', iDesde), sLista.size());
    const std::string_view sTrozo = sLista.substr(iDesde, iComa - iDesde);
    iDesde = iComa + 1;
    const std::size_t iGuion = sTrozo.find('-');
    const std::optional<std::uint64_t> oPrimero = Numero(sTrozo.substr(0, iGuion));
    const std::optional<std::uint64_t> oUltimo =
        iGuion == std::string_view::npos ? oPrimero : Numero(sTrozo.substr(iGuion + 1));
    // The piece is named when the list has others.
    const std::string sDonde = sTrozo.size() == sLista.size() ? "" : Citado(sTrozo) + ": ";
    if (!oPrimero || !oUltimo) {
      sError = sDonde + Tr("expected point numbers and ranges FIRST-LAST apart by commas");
      return std::nullopt;
    }
    if (*oUltimo < *oPrimero) {
      sError = sDonde + Tr("the range goes down; write it {0}-{1}", *oUltimo, *oPrimero);
      return std::nullopt;
    }
    // Counted before it is expanded: 0-18446744073709551615 is refused, not made.
    if (*oUltimo - *oPrimero >= viz::kMaxCurvas - oPuntos.size()) {
      sError = Tr("more than {0} points; the picture has {0} panels", viz::kMaxCurvas);
      return std::nullopt;
    }
    // The exit is inside the loop because p <= *oUltimo would hold for ever at the largest 64-bit
    // number.
    for (std::uint64_t p = *oPrimero;; ++p) {
      oPuntos.push_back(p);
      if (p == *oUltimo) break;
    }
  }
  std::sort(oPuntos.begin(), oPuntos.end());
  if (const auto i = std::adjacent_find(oPuntos.begin(), oPuntos.end()); i != oPuntos.end()) {
    sError = Tr("point {0} is named twice", *i);
    return std::nullopt;
  }
  return oPuntos;
}

}  // namespace quimeral::lab
