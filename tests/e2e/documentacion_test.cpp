// The README, the man page and --help describe the same options and refuse
// the same combinations: each list is read from its own text and compared.
// The map of the code names only what exists, and every library's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

using Lineas = std::vector<std::string>;
// Each refused combination as the options it names, in order.
using Combinaciones = std::vector<std::vector<std::string>>;

const std::filesystem::path kFuentes = QUIMERAL_FUENTES;

Lineas PartirEnLineas(const std::string& sTexto) {
  Lineas o;
  std::istringstream oTexto(sTexto);
  for (std::string s; std::getline(oTexto, s);) o.push_back(s);
  return o;
}

bool EsLetra(char c) { return c >= 'a' && c <= 'z'; }
bool EnUnNombre(char c) {
  return EsLetra(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The options a text names ("-n", "--from-cycle"), in order: one or two
// dashes that no name runs into, a letter, then letters and dashes. The
// man page's "\-" is a plain '-'.
std::vector<std::string> Opciones(const std::string& sTexto) {
  std::string s;
  for (std::size_t i = 0; i < sTexto.size(); ++i) {
    if (sTexto[i] == '\\' && i + 1 < sTexto.size() && sTexto[i + 1] == '-') continue;
    s += sTexto[i];
  }
  std::vector<std::string> o;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '-' || (i > 0 && EnUnNombre(s[i - 1]))) continue;
    std::size_t j = i + (i + 1 < s.size() && s[i + 1] == '-' ? 2 : 1);
    if (j >= s.size() || !EsLetra(s[j])) continue;
    while (j < s.size() && (EsLetra(s[j]) || s[j] == '-')) ++j;
    o.push_back(s.substr(i, j - i));
    i = j;
  }
  return o;
}

std::set<std::string> Conjunto(const Lineas& oLineas) {
  std::set<std::string> o;
  for (const std::string& s : oLineas) {
    for (const std::string& sOpcion : Opciones(s)) o.insert(sOpcion);
  }
  return o;
}

// The lines of oLineas after the first that starts with sMarca, up to the
// first for which bFin holds.
template <typename Fin>
Lineas Tramo(const Lineas& oLineas, const std::string& sMarca, Fin bFin) {
  Lineas o;
  bool bDentro = false;
  for (const std::string& s : oLineas) {
    if (bDentro && bFin(s)) break;
    if (bDentro) o.push_back(s);
    bDentro = bDentro || s.starts_with(sMarca);
  }
  EXPECT_TRUE(bDentro) << "no '" << sMarca << "'";
  return o;
}

// Items that start at lines for which bInicio holds and go on over the lines
// after it for which bSigue holds.
template <typename Inicio, typename Sigue>
Combinaciones Items(const Lineas& oLineas, Inicio bInicio, Sigue bSigue) {
  Combinaciones o;
  bool bEnItem = false;
  for (const std::string& s : oLineas) {
    if (bInicio(s)) {
      o.push_back(Opciones(s));
      bEnItem = true;
      continue;
    }
    bEnItem = bEnItem && bSigue(s);
    if (!bEnItem) continue;
    for (const std::string& sOpcion : Opciones(s)) o.back().push_back(sOpcion);
  }
  return o;
}

struct Documentos {
  Lineas oAyuda, oLeeme, oManual;

  Documentos() {
    DirectorioTemporal oDirectorio;
    Ejecucion e;
    e.oDirectorio = oDirectorio.Ruta();
    e.oArgumentos = {"--help"};
    const Proceso r = Correr(e);
    EXPECT_EQ(r.iEstado, 0) << r.sErrores;
    oAyuda = PartirEnLineas(r.sSalida);
    oLeeme = PartirEnLineas(LeerArchivo(kFuentes / "README.md"));
    oManual = PartirEnLineas(LeerArchivo(kFuentes / "doc" / "quimeral.1"));
  }
};

const auto kVacia = [](const std::string& s) { return s.empty(); };

TEST(Documentacion, LasMismasOpciones) {
  const Documentos d;
  // --help: the first word of each line that starts with an option.
  Lineas oAyuda;
  for (const std::string& s : Tramo(d.oAyuda, "Options:", kVacia)) {
    if (s.starts_with("  -")) oAyuda.push_back(s.substr(0, s.find(' ', 2)));
  }
  // The README's table: its first column.
  Lineas oLeeme;
  for (const std::string& s : Tramo(d.oLeeme, "## The lab: options",
                                    [](const std::string& s) { return s.starts_with("#"); })) {
    if (s.starts_with("| `-")) oLeeme.push_back(s.substr(0, s.find('|', 1)));
  }
  // The man page: the line after each .TP of its options and experiments.
  Lineas oManual;
  for (const char* sSeccion : {".SH OPTIONS", ".SH EXPERIMENTS"}) {
    const Lineas oOpciones =
        Tramo(d.oManual, sSeccion, [](const std::string& s) { return s.starts_with(".SH"); });
    for (std::size_t i = 0; i + 1 < oOpciones.size(); ++i) {
      if (oOpciones[i] == ".TP") oManual.push_back(oOpciones[i + 1]);
    }
  }
  const std::set<std::string> oTodas = Conjunto(oAyuda);
  EXPECT_GT(oTodas.size(), 20U) << "the options of --help were not found";
  EXPECT_EQ(Conjunto(oLeeme), oTodas);
  EXPECT_EQ(Conjunto(oManual), oTodas);
}

TEST(Documentacion, LasMismasCombinacionesRechazadas) {
  const Documentos d;
  const Combinaciones oAyuda = Items(
      Tramo(d.oAyuda, "Refused combinations", kVacia),
      [](const std::string& s) { return s.starts_with("  ") && !s.starts_with("    "); },
      [](const std::string& s) { return s.starts_with("    "); });
  // The README's items are one line each, after a blank line.
  const Combinaciones oLeeme = Items(
      Tramo(d.oLeeme, "Refused combinations",
            [](const std::string& s) { return !s.empty() && !s.starts_with("- "); }),
      [](const std::string& s) { return s.starts_with("- "); },
      [](const std::string&) { return false; });
  const Combinaciones oManual = Items(
      Tramo(d.oManual, ".SS \"Refused combinations\"",
            [](const std::string& s) { return s.starts_with(".S"); }),
      [](const std::string& s) { return s.starts_with(".IP"); },
      [](const std::string& s) { return !s.starts_with("."); });
  ASSERT_GE(oAyuda.size(), 8U) << "the refused combinations of --help were not found";
  // Each names only options there are.
  const std::set<std::string> oTodas = Conjunto(Tramo(d.oAyuda, "Options:", kVacia));
  for (const auto& o : oAyuda) {
    for (const std::string& s : o) EXPECT_TRUE(oTodas.contains(s)) << s;
  }
  EXPECT_EQ(oLeeme, oAyuda);
  EXPECT_EQ(oManual, oAyuda);
}

// The combinations the texts list for sweeps, experiments and -j / --shard
// are those the program refuses: each option of the sweep's list is refused
// in a sweep, each of the experiment's in an experiment, and each of the
// sweep's that the experiment's lacks works in an experiment.
TEST(Documentacion, LasCombinacionesSonLasDelPrograma) {
  const Documentos d;
  const Combinaciones oAyuda = Items(
      Tramo(d.oAyuda, "Refused combinations", kVacia),
      [](const std::string& s) { return s.starts_with("  ") && !s.starts_with("    "); },
      [](const std::string& s) { return s.starts_with("    "); });
  const std::vector<std::string> kBarrido = {"--replicates", "--vary", "--design"};
  const std::vector<std::string> kExperimento = {"--vary", "--design"};
  const std::vector<std::string> kHilos = {"-j", "--shard", "--replicates", "--vary", "--design"};
  // What follows the options that say which runs an item is about.
  const auto Resto = [&oAyuda](const std::vector<std::string>& oInicio) {
    for (const auto& o : oAyuda) {
      if (o.size() >= oInicio.size() && std::equal(oInicio.begin(), oInicio.end(), o.begin())) {
        return std::vector<std::string>(o.begin() + oInicio.size(), o.end());
      }
    }
    ADD_FAILURE() << "no item starts with " << oInicio[0] << " " << oInicio[1];
    return std::vector<std::string>{};
  };
  const std::vector<std::string> oDelBarrido = Resto(kBarrido);
  const std::vector<std::string> oDelExperimento = Resto(kExperimento);
  EXPECT_EQ(Resto(kHilos), std::vector<std::string>{}) << "-j and --shard name no more";
  const std::map<std::string, std::vector<std::string>> kValores = {
      {"--fates", {"--fates", "f.csv"}}, {"--stats", {"--stats", "s.csv"}},
      {"--summary", {"--summary", "r.json"}}, {"--map", {"--map", "m.svg"}},
      {"-n", {"-n", "3"}}, {"--from-cycle", {"--from-cycle", "2"}},
      {"--until-steady", {"--until-steady"}}, {"--check", {"--check"}},
      {"--print-settings", {"--print-settings"}}, {"-j", {"-j", "2"}},
      {"--shard", {"--shard", "0/2"}}};
  const auto Estado = [&kValores](std::vector<std::string> a, const std::string& sOpcion) {
    const auto i = kValores.find(sOpcion);
    if (i == kValores.end()) {
      ADD_FAILURE() << sOpcion << ": no value to try it with";
      return -1;
    }
    a.insert(a.end(), i->second.begin(), i->second.end());
    a.push_back(QUIMERAL_EJEMPLOS "/Quimeral.ini");
    DirectorioTemporal oDirectorio;
    Ejecucion e;
    e.oDirectorio = oDirectorio.Ruta();
    e.oArgumentos = a;
    return Correr(e).iEstado;
  };
  const std::vector<std::string> kUnBarrido = {"--seed", "1", "--replicates", "2"};
  const std::vector<std::string> kUnExperimento = {"--seed", "1", "--vary", "iXmax=50,60"};
  for (const std::string& s : oDelBarrido) EXPECT_EQ(Estado(kUnBarrido, s), 2) << s;
  for (const std::string& s : oDelExperimento) EXPECT_EQ(Estado(kUnExperimento, s), 2) << s;
  for (const std::string& s : oDelBarrido) {
    if (std::find(oDelExperimento.begin(), oDelExperimento.end(), s) != oDelExperimento.end()) {
      continue;
    }
    EXPECT_EQ(Estado(kUnExperimento, s), 0) << s << " in an experiment";
  }
  for (const char* s : {"-j", "--shard"}) {
    EXPECT_EQ(Estado({"--seed", "1", "-n", "2"}, s), 2) << s;
    EXPECT_EQ(Estado(kUnBarrido, s), 0) << s;
    EXPECT_EQ(Estado(kUnExperimento, s), 0) << s;
  }
}

// The paths a Markdown text names: each `quoted` word, and each link's
// target, that holds a '/' or ends as a file of the tree does.
std::vector<std::string> RutasNombradas(const std::string& sTexto) {
  const auto EsRuta = [](const std::string& s) {
    if (s.empty() || s.front() == '-' || s.front() == '.') return false;
    for (const char c : s) {
      if (!EnUnNombre(c) && c != '.' && c != '/') return false;
    }
    return s.find('/') != std::string::npos ||
           std::ranges::any_of(std::vector<std::string>{".h", ".cpp", ".md", ".sh", ".txt", ".1"},
                               [&s](const std::string& e) { return s.ends_with(e); });
  };
  std::vector<std::string> o;
  for (const auto& [sAbre, cCierra] : {std::pair{"`", '`'}, std::pair{"](", ')'}}) {
    const std::string sInicio = sAbre;
    for (std::size_t i = sTexto.find(sInicio); i != std::string::npos;
         i = sTexto.find(sInicio, i)) {
      i += sInicio.size();
      const std::size_t j = sTexto.find(cCierra, i);
      if (j == std::string::npos) break;
      if (const std::string s = sTexto.substr(i, j - i); EsRuta(s)) o.push_back(s);
      i = j + 1;
    }
  }
  return o;
}

TEST(Documentacion, ElMapaNombraLoQueExiste) {
  const std::string sMapa = LeerArchivo(kFuentes / "ARCHITECTURE.md");
  const std::vector<std::string> oRutas = RutasNombradas(sMapa);
  ASSERT_FALSE(oRutas.empty()) << "ARCHITECTURE.md names no path";
  for (const std::string& s : oRutas) {
    EXPECT_TRUE(std::filesystem::exists(kFuentes / s)) << s << " does not exist";
  }
  // Every library of CMakeLists.txt (quimeral_capa(lab_corridas ...) is
  // lab/corridas/) is on the map.
  const std::string sCmake = LeerArchivo(kFuentes / "CMakeLists.txt");
  const std::string sCapa = "quimeral_capa(";
  std::size_t iCapas = 0;
  for (std::size_t i = sCmake.find(sCapa); i != std::string::npos; i = sCmake.find(sCapa, i)) {
    i += sCapa.size();
    std::string sCarpeta = sCmake.substr(i, sCmake.find_first_of(" \n)", i) - i);
    std::ranges::replace(sCarpeta, '_', '/');
    ++iCapas;
    EXPECT_NE(sMapa.find("`" + sCarpeta + "/`"), std::string::npos)
        << sCarpeta << "/ is not on the map";
  }
  EXPECT_GT(iCapas, 0U) << "the libraries of CMakeLists.txt were not found";
}

}  // namespace
}  // namespace quimeral::e2e
