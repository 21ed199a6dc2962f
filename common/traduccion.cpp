#include "common/traduccion.h"

#include <dlfcn.h>
#include <libintl.h>
#include <locale.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <clocale>
#include <filesystem>
#include <system_error>

namespace quimeral {

namespace fs = std::filesystem;

namespace {

// How far above the file the catalogs may lie: the Python module sits four
// folders below its install prefix (lib/python3.X/dist-packages/quimeral).
constexpr int kNivelesHaciaArriba = 6;

// The locale a library's lookups are made under; none in the program, whose
// own locale is the process's.
std::atomic<locale_t> oLocaleDeBiblioteca{static_cast<locale_t>(nullptr)};

bool TieneCatalogos(const fs::path& oCarpeta) {
  std::error_code e;
  for (fs::directory_iterator it(oCarpeta, e), fin; !e && it != fin; it.increment(e)) {
    if (fs::is_regular_file(it->path() / "LC_MESSAGES" / "quimeral.mo", e)) return true;
  }
  return false;
}

void Enlazar(const std::string& sArchivo) {
  bindtextdomain(kDominioDeMensajes, CarpetaDeCatalogos(sArchivo).c_str());
  // The catalogs' text reaches pictures declared UTF-8 and Python strings,
  // whatever LC_CTYPE the process has (the program keeps "C").
  bind_textdomain_codeset(kDominioDeMensajes, "UTF-8");
}

// Any object of this file: its address tells which loaded file holds it.
const char kAncla = 0;

}  // namespace

std::string CarpetaDeCatalogos(const std::string& sArchivo) {
  fs::path oCarpeta = fs::path(sArchivo).parent_path();
  for (int i = 0; i < kNivelesHaciaArriba && !oCarpeta.empty(); ++i) {
    for (const fs::path& o : {oCarpeta / "locale", oCarpeta / "share" / "locale"}) {
      if (TieneCatalogos(o)) return o.string();
    }
    if (oCarpeta == oCarpeta.parent_path()) break;
    oCarpeta = oCarpeta.parent_path();
  }
  return QUIMERAL_CARPETA_LOCALE;
}

void ElegirIdiomaDelPrograma() {
  // Only LC_MESSAGES: every number and every byte of the output stays as
  // the "C" locale writes it.
  std::setlocale(LC_MESSAGES, "");
  std::array<char, 4096> sRuta{};
  const ssize_t iLargo = readlink("/proc/self/exe", sRuta.data(), sRuta.size() - 1);
  Enlazar(iLargo > 0 ? std::string(sRuta.data(), static_cast<std::size_t>(iLargo)) : "");
}

void ElegirIdiomaDeBiblioteca() {
  Dl_info oInfo{};
  const bool bHallado = dladdr(&kAncla, &oInfo) != 0 && oInfo.dli_fname != nullptr;
  Enlazar(bHallado ? oInfo.dli_fname : "");
  // The locale named by the environment for messages alone; a name with no
  // locale installed gives none, and English.
  const locale_t oNuevo = newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(nullptr));
  if (oNuevo == static_cast<locale_t>(nullptr)) return;
  const locale_t oViejo = oLocaleDeBiblioteca.exchange(oNuevo);
  if (oViejo != static_cast<locale_t>(nullptr)) freelocale(oViejo);
}

namespace {

template <typename F>
const char* BajoElIdioma(F fBuscar) {
  const locale_t oLocale = oLocaleDeBiblioteca.load();
  if (oLocale == static_cast<locale_t>(nullptr)) return fBuscar();
  const locale_t oAnterior = uselocale(oLocale);
  const char* s = fBuscar();
  uselocale(oAnterior);
  return s;
}

}  // namespace

const char* Traducir(const char* sMsgid) {
  return BajoElIdioma([sMsgid] { return dgettext(kDominioDeMensajes, sMsgid); });
}

const char* TraducirPlural(const char* sSingular, const char* sPlural, std::uint64_t n) {
  // ngettext takes an unsigned long, as wide as n here.
  return BajoElIdioma([=] {
    return dngettext(kDominioDeMensajes, sSingular, sPlural, static_cast<unsigned long>(n));
  });
}

std::string Formatear(std::string_view sPlantilla,
                      std::initializer_list<std::string_view> oValores) {
  std::string s;
  s.reserve(sPlantilla.size());
  for (std::size_t i = 0; i < sPlantilla.size(); ++i) {
    const char c = sPlantilla[i];
    if ((c == '{' || c == '}') && i + 1 < sPlantilla.size() && sPlantilla[i + 1] == c) {
      s += c;
      ++i;
      continue;
    }
    if (c != '{') {
      s += c;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t iIndice = 0;
    while (j < sPlantilla.size() && j - i <= 3 && sPlantilla[j] >= '0' && sPlantilla[j] <= '9') {
      iIndice = iIndice * 10 + static_cast<std::size_t>(sPlantilla[j] - '0');
      ++j;
    }
    if (j == i + 1 || j >= sPlantilla.size() || sPlantilla[j] != '}' ||
        iIndice >= oValores.size()) {
      s += c;
      continue;
    }
    s += *(oValores.begin() + iIndice);
    i = j;
  }
  return s;
}

}  // namespace quimeral
