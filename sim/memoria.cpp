#include "sim/memoria.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "common/arreglo.h"
#include "sim/arranque.h"
#include "sim/destinos.h"
#include "sim/mundo.h"

namespace quimeral {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// a * b, or kMax when that does not fit.
std::uint64_t ProductoSaturado(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > kMax / a) return kMax;
  return a * b;
}

// a + b, or kMax when that does not fit.
std::uint64_t SumaSaturada(std::uint64_t a, std::uint64_t b) { return b > kMax - a ? kMax : a + b; }

}  // namespace

std::uint64_t MemoriaDelMundo(const Mundo& m) {
  std::uint64_t n = 0;
  const Arranque::Reparto oSinReparto;  // only the types of its blocks count
  Arranque::CadaBloque(m, oSinReparto,
                       [&n]<typename T>(const Arreglo<T>&, std::uint64_t iElementos, const char*) {
                         n = SumaSaturada(n, ProductoSaturado(iElementos, sizeof(T)));
                         return true;
                       });
  n = SumaSaturada(n, IndiceAmbientes::BytesMaximos(m.iNumAmbientes));
  // The fates' table: one entry for each organism alive after setup.
  return SumaSaturada(n, ProductoSaturado(m.iNumOrganismos, sizeof(Destino)));
}

namespace {

// A whole small file, or nothing when it cannot be read.
std::string Leer(const char* sRuta) {
  std::ifstream oArchivo(sRuta);
  std::ostringstream oTexto;
  oTexto << oArchivo.rdbuf();
  return oArchivo ? oTexto.str() : std::string();
}

std::string_view SinBlancos(std::string_view s) {
  const auto EsBlanco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && EsBlanco(s.front())) s.remove_prefix(1);
  while (!s.empty() && EsBlanco(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal number filling all of `s`.
std::optional<std::uint64_t> Numero(std::string_view s) {
  std::uint64_t v = 0;
  const auto [pFin, eError] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || eError != std::errc() || pFin != s.data() + s.size()) return std::nullopt;
  return v;
}

// The bytes of a "Name:   N kB" line of /proc/meminfo.
std::optional<std::uint64_t> Campo(std::string_view sMeminfo, std::string_view sNombre) {
  while (!sMeminfo.empty()) {
    const std::size_t iFin = sMeminfo.find('\n');
    std::string_view sLinea = sMeminfo.substr(0, iFin);
    sMeminfo.remove_prefix(iFin == std::string_view::npos ? sMeminfo.size() : iFin + 1);
    if (!sLinea.starts_with(sNombre) || !sLinea.substr(sNombre.size()).starts_with(':')) continue;
    sLinea = SinBlancos(sLinea.substr(sNombre.size() + 1));
    if (sLinea.ends_with("kB")) sLinea = SinBlancos(sLinea.substr(0, sLinea.size() - 2));
    if (const auto v = Numero(sLinea)) return ProductoSaturado(*v, 1024);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> Limite(std::string_view sLimite) {
  return Numero(SinBlancos(sLimite));  // "max", or nothing read: no limit
}

}  // namespace

std::optional<std::uint64_t> MemoriaDisponibleDe(std::string_view sMeminfo,
                                                 std::string_view sLimiteV2,
                                                 std::string_view sLimiteV1) {
  // The memory that can be had now without swapping, when the system tells;
  // else all of it. A world larger than that, or than the container's
  // limit, would end in the out-of-memory killer rather than in a clear
  // refusal.
  std::optional<std::uint64_t> iLibre = Campo(sMeminfo, "MemAvailable");
  if (!iLibre) iLibre = Campo(sMeminfo, "MemTotal");
  for (const std::optional<std::uint64_t> iLimite : {Limite(sLimiteV2), Limite(sLimiteV1)}) {
    if (iLimite && (!iLibre || *iLimite < *iLibre)) iLibre = iLimite;
  }
  return iLibre;
}

std::optional<std::uint64_t> MemoriaDisponible() {
  return MemoriaDisponibleDe(Leer("/proc/meminfo"), Leer("/sys/fs/cgroup/memory.max"),
                             Leer("/sys/fs/cgroup/memory/memory.limit_in_bytes"));
}

}  // namespace quimeral
