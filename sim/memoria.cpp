#include "sim/memoria.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

#include "common/arreglo.h"
#include "common/numero.h"
#include "common/traduccion.h"
#include "sim/bloques.h"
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
  const RepartoDeMateriales oSinReparto;  // only the types of its blocks count
  CadaBloque(m, oSinReparto,
             [&n]<typename T>(const Arreglo<T>&, std::uint64_t iElementos, Reserva) {
               n = SumaSaturada(n, ProductoSaturado(iElementos, sizeof(T)));
               return true;
             });
  n = SumaSaturada(n, IndiceAmbientes::BytesMaximos(m.iNumAmbientes));
  // The fates' table: one entry for each organism alive after setup.
  return SumaSaturada(n, ProductoSaturado(m.iNumOrganismos, sizeof(Destino)));
}

std::uint64_t MemoriaDeLosAjustes(const Configuracion& c) {
  // Only the counts matter: the world is never built.
  Mundo m;
  m.oConfig = c;
  CopiarCuentas(m);
  return MemoriaDelMundo(m);
}

namespace {

std::string Megabytes(std::uint64_t iBytes) {
  return std::to_string(iBytes / (std::uint64_t{1024} * 1024) + 1) + " MB";
}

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

// The bytes of a "Name:   N kB" line of /proc/meminfo.
std::optional<std::uint64_t> Campo(std::string_view sMeminfo, std::string_view sNombre) {
  while (!sMeminfo.empty()) {
    const std::size_t iFin = sMeminfo.find('\n');
    std::string_view sLinea = sMeminfo.substr(0, iFin);
    sMeminfo.remove_prefix(iFin == std::string_view::npos ? sMeminfo.size() : iFin + 1);
    if (!sLinea.starts_with(sNombre) || !sLinea.substr(sNombre.size()).starts_with(':')) continue;
    sLinea = SinBlancos(sLinea.substr(sNombre.size() + 1));
    if (sLinea.ends_with("kB")) sLinea = SinBlancos(sLinea.substr(0, sLinea.size() - 2));
    if (const auto v = NumeroExacto<std::uint64_t>(sLinea)) return ProductoSaturado(*v, 1024);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> Limite(std::string_view sLimite) {
  return NumeroExacto<std::uint64_t>(SinBlancos(sLimite));  // "max", or nothing read: no limit
}

// What a group's limit leaves beyond its use (none read: all of it).
std::optional<std::uint64_t> Holgura(const Grupo& o) {
  const std::optional<std::uint64_t> iLimite = Limite(o.sLimite);
  if (!iLimite) return std::nullopt;
  const std::uint64_t iUso = NumeroExacto<std::uint64_t>(SinBlancos(o.sUso)).value_or(0);
  return iUso < *iLimite ? *iLimite - iUso : 0;
}

// The folder and each one above it, up to the root, under sRaiz.
void CarpetaYLasDeArriba(std::string_view sRaiz, std::string_view sRuta,
                         std::vector<std::string>& oCarpetas) {
  while (!sRuta.empty() && sRuta.back() == '/') sRuta.remove_suffix(1);
  for (;;) {
    oCarpetas.push_back(std::string(sRaiz) + std::string(sRuta));
    if (sRuta.empty()) return;
    sRuta = sRuta.substr(0, sRuta.rfind('/'));
  }
}

// The room left in the address space: its limit less what is mapped now
// (VmSize of /proc/self/status); none when there is no limit.
std::optional<std::uint64_t> EspacioDeDirecciones() {
  rlimit oTope{};
  if (getrlimit(RLIMIT_AS, &oTope) != 0 || oTope.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const std::uint64_t iMapeado = Campo(Leer("/proc/self/status"), "VmSize").value_or(0);
  return iMapeado < oTope.rlim_cur ? oTope.rlim_cur - iMapeado : 0;
}

}  // namespace

std::optional<std::uint64_t> MemoriaDisponibleDe(std::string_view sMeminfo,
                                                 std::span<const Grupo> oGrupos) {
  // The memory that can be had now without swapping, when the system tells;
  // else all of it. A world larger than that, or than the container's
  // limit, would end in the out-of-memory killer rather than in a clear
  // refusal.
  std::optional<std::uint64_t> iLibre = Campo(sMeminfo, "MemAvailable");
  if (!iLibre) iLibre = Campo(sMeminfo, "MemTotal");
  for (const Grupo& o : oGrupos) {
    const std::optional<std::uint64_t> iHolgura = Holgura(o);
    if (iHolgura && (!iLibre || *iHolgura < *iLibre)) iLibre = iHolgura;
  }
  return iLibre;
}

std::vector<std::string> CarpetasDeLosGrupos(std::string_view sProcCgroup) {
  std::vector<std::string> oCarpetas;
  while (!sProcCgroup.empty()) {  // lines "ID:CONTROLLERS:PATH"
    const std::size_t iFin = sProcCgroup.find('\n');
    const std::string_view sLinea = sProcCgroup.substr(0, iFin);
    sProcCgroup.remove_prefix(iFin == std::string_view::npos ? sProcCgroup.size() : iFin + 1);
    const std::size_t iPrimero = sLinea.find(':');
    const std::size_t iSegundo =
        iPrimero == std::string_view::npos ? iPrimero : sLinea.find(':', iPrimero + 1);
    if (iSegundo == std::string_view::npos) continue;
    const std::string_view sId = sLinea.substr(0, iPrimero);
    const std::string_view sControles = sLinea.substr(iPrimero + 1, iSegundo - iPrimero - 1);
    const std::string_view sRuta = sLinea.substr(iSegundo + 1);
    if (!sRuta.starts_with('/')) continue;
    if (sId == "0" && sControles.empty()) {
      CarpetaYLasDeArriba("/sys/fs/cgroup", sRuta, oCarpetas);
      continue;
    }
    for (std::string_view s = sControles; !s.empty();) {
      const std::size_t iComa = s.find(',');
      if (s.substr(0, iComa) == "memory") {
        CarpetaYLasDeArriba("/sys/fs/cgroup/memory", sRuta, oCarpetas);
        break;
      }
      s.remove_prefix(iComa == std::string_view::npos ? s.size() : iComa + 1);
    }
  }
  return oCarpetas;
}

namespace {

// The limit and use files of the groups that bind the process, found once:
// a process stays in its groups while it runs.
const std::vector<std::pair<std::string, std::string>>& ArchivosDeLosGrupos() {
  static const std::vector<std::pair<std::string, std::string>> oArchivos = [] {
    std::vector<std::pair<std::string, std::string>> o;
    for (const std::string& s : CarpetasDeLosGrupos(Leer("/proc/self/cgroup"))) {
      // A folder holds the files of one version or the other.
      for (const auto& [sLimite, sUso] :
           {std::pair{"/memory.max", "/memory.current"},
            std::pair{"/memory.limit_in_bytes", "/memory.usage_in_bytes"}}) {
        if (access((s + sLimite).c_str(), R_OK) == 0) o.emplace_back(s + sLimite, s + sUso);
      }
    }
    return o;
  }();
  return oArchivos;
}

// Past this a limit is none (v1 writes "no limit" as 2^63 less a page).
constexpr std::uint64_t kSinLimite = std::uint64_t{1} << 62;

}  // namespace

std::optional<std::string> FaltaDeMemoria(std::uint64_t iBytes, std::uint64_t iMundos) {
  return FaltaDeMemoriaEn(iBytes, MemoriaDisponible(), iMundos);
}

std::optional<std::string> FaltaDeMemoriaEn(std::uint64_t iBytes,
                                            std::optional<std::uint64_t> oDisponible,
                                            std::uint64_t iMundos) {
  if (!oDisponible || ProductoSaturado(iBytes, iMundos) <= *oDisponible) return std::nullopt;
  return TrPlural(
      "the world needs about {1} of memory and the machine has {2} free; lower iTotalAmb, "
      "iTotalTip, iTotalMat, iTotalEsp, iTotalOrg or iTipMatEsp",
      "{0} worlds need about {1} of memory and the machine has {2} free; lower iTotalAmb, "
      "iTotalTip, iTotalMat, iTotalEsp, iTotalOrg or iTipMatEsp",
      iMundos, iMundos, Megabytes(ProductoSaturado(iBytes, iMundos)), Megabytes(*oDisponible));
}

std::optional<std::string> FaltaDeMemoriaConHilo(std::uint64_t iBytes,
                                                 std::optional<std::uint64_t> oDisponible) {
  if (!oDisponible || SumaSaturada(iBytes, kMemoriaPorHilo) <= *oDisponible) return std::nullopt;
  return Tr(
      "the world needs about {0} of memory, and the thread that builds it {1} MB more, and the "
      "machine has {2} free; lower iTotalAmb, iTotalTip, iTotalMat, iTotalEsp, iTotalOrg or "
      "iTipMatEsp",
      Megabytes(iBytes), kMemoriaPorHilo >> 20, Megabytes(*oDisponible));
}

std::optional<std::uint64_t> MemoriaDisponible() {
  std::vector<Grupo> oGrupos;
  for (const auto& [sLimite, sUso] : ArchivosDeLosGrupos()) {
    Grupo o{Leer(sLimite.c_str()), {}};
    // The use matters only under a limit.
    if (Limite(o.sLimite).value_or(kSinLimite) < kSinLimite) o.sUso = Leer(sUso.c_str());
    oGrupos.push_back(std::move(o));
  }
  std::optional<std::uint64_t> iLibre = MemoriaDisponibleDe(Leer("/proc/meminfo"), oGrupos);
  if (const auto iEspacio = EspacioDeDirecciones(); iEspacio && (!iLibre || *iEspacio < *iLibre)) {
    iLibre = iEspacio;
  }
  return iLibre;
}

}  // namespace quimeral
