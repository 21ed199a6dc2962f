// Which settings matter, run as a user runs it: Sobol' indices of worlds
// against the exact indices of the full grid of their integer settings, the
// same bytes on any number of threads, from merged shards and after a
// resume, and the uses that are refused.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

const std::string kMundo = QUIMERAL_EJEMPLOS "/Quimeral.ini";

std::vector<std::vector<std::string>> Tabla(const std::string& sCsv) {
  std::vector<std::vector<std::string>> o;
  std::istringstream oTexto(sCsv);
  for (std::string l; std::getline(oTexto, l);) o.push_back(Partir(l, ','));
  return o;
}

class Sensibilidad : public testing::Test {
 protected:
  Proceso Correr(std::vector<std::string> oArgumentos, bool bConMundo = true) {
    if (bConMundo) oArgumentos.push_back(kMundo);
    Ejecucion e;
    e.oDirectorio = oDirectorio.Ruta();
    e.oArgumentos = std::move(oArgumentos);
    e.oPrimerSegundo.reset();
    return e2e::Correr(e);
  }
  std::string Salida(const std::vector<std::string>& oArgumentos, bool bConMundo = true) {
    const Proceso r = Correr(oArgumentos, bConMundo);
    EXPECT_EQ(r.iEstado, 0) << r.sErrores;
    return r.sSalida;
  }
  std::string Archivo(const std::string& sNombre) {
    return LeerArchivo(oDirectorio.Ruta() / sNombre);
  }
  std::string Ruta(const std::string& sNombre) { return (oDirectorio.Ruta() / sNombre).string(); }

  DirectorioTemporal oDirectorio;
};

// Three keys of 8 integers each, and common seeds.
const std::vector<std::string> kClaves = {
    "--seed",         "1",      "--replicates",   "3",      "--vary",
    "iTotalOrg=5:12", "--vary", "iMaxMatTip=1:8", "--vary", "iTolVivoMax=5:12"};

struct Exactos {
  double fS1, fST;
};

// The exact indices of a response over the full grid of the aggregate's
// points, each point equally likely (as the unit map makes them): V_i the
// variance of the mean over the other keys, ST_i the mean variance along
// key i, each over the whole variance. None when the response is missing
// at some point.
std::optional<std::vector<Exactos>> IndicesExactos(const std::vector<std::vector<std::string>>& g,
                                                   std::size_t iColumna) {
  std::vector<std::array<int, 3>> x;
  std::vector<double> f;
  for (std::size_t r = 1; r < g.size(); ++r) {
    if (g[r][iColumna].empty()) return std::nullopt;
    x.push_back({std::stoi(g[r][1]), std::stoi(g[r][2]), std::stoi(g[r][3])});
    f.push_back(std::stod(g[r][iColumna]));
  }
  const auto Media = [](const std::vector<double>& v) {
    double m = 0;
    for (const double a : v) m += a;
    return m / static_cast<double>(v.size());
  };
  const auto Varianza = [&Media](const std::vector<double>& v) {
    const double m = Media(v);
    double s = 0;
    for (const double a : v) s += (a - m) * (a - m);
    return s / static_cast<double>(v.size());
  };
  const double V = Varianza(f);
  std::vector<Exactos> o;
  for (std::size_t i = 0; i < 3; ++i) {
    std::map<int, std::vector<double>> oPorValor;
    std::map<std::pair<int, int>, std::vector<double>> oPorResto;
    for (std::size_t p = 0; p < f.size(); ++p) {
      oPorValor[x[p][i]].push_back(f[p]);
      oPorResto[{x[p][(i + 1) % 3], x[p][(i + 2) % 3]}].push_back(f[p]);
    }
    std::vector<double> oMedias;
    for (const auto& [v, a] : oPorValor) oMedias.push_back(Media(a));
    double fDentro = 0;
    for (const auto& [v, a] : oPorResto) fDentro += Varianza(a);
    fDentro /= static_cast<double>(oPorResto.size());
    o.push_back({Varianza(oMedias) / V, fDentro / V});
  }
  return o;
}

TEST_F(Sensibilidad, SobolConvergeALosIndicesExactosDeLaRejilla) {
  std::vector<std::string> a = kClaves;
  a.insert(a.end(), {"--aggregate", Ruta("rejilla.csv"), "--output", Ruta("filas-rejilla.csv")});
  ASSERT_EQ(Correr(a).iEstado, 0);
  std::vector<std::string> b = kClaves;
  b.insert(b.end(), {"--sobol", "2048", "--design-seed", "3", "--sensitivity", Ruta("s.csv"),
                     "--output", Ruta("filas-sobol.csv")});
  const Proceso r = Correr(b);
  ASSERT_EQ(r.iEstado, 0) << r.sErrores;
  const auto g = Tabla(Archivo("rejilla.csv"));
  const auto s = Tabla(Archivo("s.csv"));
  ASSERT_EQ(s.at(0).size(), 10u);
  std::size_t iComparados = 0, iFuera = 0;
  for (std::size_t c = 0; c < g[0].size(); ++c) {
    std::size_t iRespuesta = 0;
    for (; iRespuesta < 5; ++iRespuesta) {
      if (s[1 + 3 * iRespuesta][0] == g[0][c]) break;
    }
    if (iRespuesta == 5) continue;  // not a response
    const std::optional<std::vector<Exactos>> oExactos = IndicesExactos(g, c);
    if (!oExactos) continue;  // missing at some point: not the grid's distribution
    for (std::size_t i = 0; i < 3; ++i) {
      const std::vector<std::string>& f = s[1 + 3 * iRespuesta + i];
      SCOPED_TRACE(f[0] + " " + f[1]);
      ASSERT_EQ(f[1], g[0][1 + i]);
      ASSERT_EQ(f[8], "2048");
      const double fS1 = std::stod(f[2]), fST = std::stod(f[5]);
      EXPECT_NEAR(fS1, (*oExactos)[i].fS1, 0.04);
      EXPECT_NEAR(fST, (*oExactos)[i].fST, 0.04);
      for (const auto& [fExacto, iBajo] :
           {std::pair{(*oExactos)[i].fS1, 3}, std::pair{(*oExactos)[i].fST, 6}}) {
        ++iComparados;
        if (fExacto < std::stod(f[iBajo]) || fExacto > std::stod(f[iBajo + 1])) ++iFuera;
      }
    }
  }
  // Every response that exists everywhere on the grid: 4 here, ends_after
  // missing where no run ends.
  EXPECT_GE(iComparados, 2u * 3u * 3u);
  // 95 % intervals: about one in twenty may miss, no more.
  EXPECT_LE(iFuera * 10, iComparados) << iFuera << " of " << iComparados << " intervals miss";
}

struct CasoDeDiseno {
  const char* sNombre;
  std::vector<std::string> oOpciones;
};

const CasoDeDiseno kDisenos[] = {
    {"sobol", {"--sobol", "40", "--bootstrap", "200"}},
    {"morris", {"--morris", "12", "--levels", "6", "--design-seed", "9"}},
};

// Threads, shards and a resume change no byte of the rows, the indices or
// the picture.
TEST_F(Sensibilidad, LosMismosBytesDeCualquierManera) {
  for (const CasoDeDiseno& c : kDisenos) {
    SCOPED_TRACE(c.sNombre);
    std::vector<std::string> a = {
        "--seed",         "4",      "--replicates",   "4",      "--vary",
        "iTotalOrg=5:30", "--vary", "iMaxMatTip=1:4", "--vary", "iTolVivoMax=3:40"};
    a.insert(a.end(), c.oOpciones.begin(), c.oOpciones.end());
    const auto Con = [&a](std::vector<std::string> b) {
      b.insert(b.begin(), a.begin(), a.end());
      return b;
    };
    const std::string sFilas =
        Salida(Con({"-j", "1", "--sensitivity", Ruta("s1.csv"), "--plot", Ruta("p1.svg")}));
    EXPECT_EQ(
        Salida(Con({"-j", "15", "--sensitivity", Ruta("s15.csv"), "--plot", Ruta("p15.svg")})),
        sFilas);
    EXPECT_EQ(Archivo("s15.csv"), Archivo("s1.csv"));
    EXPECT_EQ(Archivo("p15.svg"), Archivo("p1.svg"));
    EXPECT_NE(Archivo("p1.svg").find("<svg"), std::string::npos);

    std::string sJuntas;
    for (int i = 0; i < 3; ++i) {
      const std::string s = Salida(Con({"--shard", std::to_string(i) + "/3"}));
      sJuntas += i == 0 ? s : s.substr(s.find('\n') + 1);
    }
    EXPECT_EQ(sJuntas, sFilas);
    oDirectorio.Escribir("juntas.csv", sJuntas);
    std::vector<std::string> d(a.begin() + 4, a.end());  // the design, without seeds
    d.insert(d.end(), {"--sensitivity-rows", Ruta("juntas.csv"), "--sensitivity", Ruta("sj.csv")});
    ASSERT_EQ(Correr(d, false).iEstado, 0);
    EXPECT_EQ(Archivo("sj.csv"), Archivo("s1.csv"));

    // A run killed part way: complete rows and a partial line, resumed.
    ASSERT_EQ(Correr(Con({"--output", Ruta("r.csv")})).iEstado, 0);
    const std::string sEntera = Archivo("r.csv");
    oDirectorio.Escribir("r.csv", sEntera.substr(0, sEntera.size() / 2));
    ASSERT_EQ(Correr(Con({"--output", Ruta("r.csv"), "--resume", "--sensitivity", Ruta("sr.csv")}))
                  .iEstado,
              0);
    EXPECT_EQ(Archivo("r.csv"), sFilas);
    EXPECT_EQ(Archivo("sr.csv"), Archivo("s1.csv"));
  }
}

// A resume takes the runs its rows hold from the rows, checked against the
// sums written beside them: a figure changed in a kept row reaches no
// index, but is refused, naming its line, and no indices are written.
TEST_F(Sensibilidad, ReanudadoDesdeSusFilas) {
  const std::vector<std::string> d = {
      "--vary", "iTotalOrg=5:30", "--vary", "iMaxMatTip=1:4", "--sobol", "10", "--bootstrap", "50"};
  std::vector<std::string> a = d;
  a.insert(a.end(), {"--seed", "4", "--replicates", "4", "--output", Ruta("r.csv")});
  std::vector<std::string> b = a;
  b.insert(b.end(), {"--sensitivity", Ruta("s.csv")});
  ASSERT_EQ(Correr(b).iEstado, 0);
  // The first row's assembled, made 999.
  std::vector<std::string> oLineas = Partir(Archivo("r.csv"), '\n');
  std::vector<std::string> f = Partir(oLineas.at(1), ',');
  f.at(5) = "999";
  std::string sFila;
  for (const std::string& c : f) sFila += (sFila.empty() ? "" : ",") + c;
  oLineas[1] = sFila;
  std::string sCambiadas;
  for (std::size_t i = 0; i + 1 < oLineas.size(); ++i) sCambiadas += oLineas[i] + "\n";
  oDirectorio.Escribir("r.csv", sCambiadas);
  a.insert(a.end(), {"--resume", "--sensitivity", Ruta("sr.csv")});
  const Proceso r = Correr(a);
  EXPECT_EQ(r.iEstado, 2);
  EXPECT_NE(r.sErrores.find("line 2: its figures are not those written"), std::string::npos)
      << r.sErrores;
  EXPECT_EQ(Archivo("r.csv"), sCambiadas);
  EXPECT_FALSE(std::filesystem::exists(oDirectorio.Ruta() / "sr.csv"));
}

// The points of a Morris design: each trajectory's next point moves one
// key by the jump of half the levels, on the key's integers.
TEST_F(Sensibilidad, TrayectoriasDeMorrisImpresas) {
  const std::string s = Salida({"--vary", "iTotalOrg=10:40", "--vary", "iXmax=0:3", "--morris", "5",
                                "--levels", "4", "--print-design"});
  const auto t = Tabla(s);
  ASSERT_EQ(t.size(), 1u + 5u * 3u);
  EXPECT_EQ(t[0], (std::vector<std::string>{"iTotalOrg", "iXmax"}));
  for (std::size_t r = 0; r < 5; ++r) {
    for (std::size_t m = 1; m <= 2; ++m) {
      const auto& a = t[1 + r * 3 + m - 1];
      const auto& b = t[1 + r * 3 + m];
      const int d0 = std::abs(std::stoi(b[0]) - std::stoi(a[0]));
      const int d1 = std::abs(std::stoi(b[1]) - std::stoi(a[1]));
      // Four levels of 10:40 are 10, 20, 30, 40, of 0:3 are 0 to 3.
      EXPECT_TRUE((d0 == 20 && d1 == 0) || (d0 == 0 && d1 == 2)) << r << " " << m;
      for (const auto& p : {a, b}) EXPECT_EQ(std::stoi(p[0]) % 10, 0);
    }
  }
}

struct UsoMalo {
  std::vector<std::string> oOpciones;
  const char* sMensaje;
};

TEST_F(Sensibilidad, UsosRechazados) {
  const UsoMalo kUsos[] = {
      {{"--vary", "iXmax=1,2,5", "--sobol", "8"}, "is written MIN:MAX"},
      {{"--vary", "iXmax=1:5", "--sobol", "8", "--morris", "3"}, "exclude each other"},
      {{"--vary", "iXmax=1:5", "--morris", "3", "--levels", "5"}, "5"},
      {{"--vary", "iXmax=1:5", "--sobol", "8", "--levels", "4"},
       "--levels only works with --morris"},
      {{"--vary", "iXmax=1:5", "--bootstrap", "10"}, "only works with --sobol or --morris"},
      {{"--vary", "iXmax=1:5", "--sobol", "8", "--sensitivity", "s.csv", "--shard", "0/2"},
       "--sensitivity-rows"},
      {{"--vary", "iXmax=1:5", "--sobol", "8", "--sample", "4"}, "--sample cannot be used"},
      {{"--vary", "iXmax=1:5", "--sobol", "8", "--replicates", "40", "--until-ci", "1"},
       "--until-ci cannot be used"},
      {{"--vary", "iXmax=1:5", "--morris", "3", "--replicates", "40", "--until-ci-share", "0.1"},
       "--until-ci-share cannot be used with --morris"},
      {{"--vary", "iXmax=1:5", "--morris", "3", "--plot", "p.svg", "--log-x"},
       "--log-x cannot be used with --morris"},
      {{"--vary", "iXmax=5:1", "--sobol", "8"}, "iXmax=5:1 is written MIN:MAX (iXmax=1:5)"},
      {{"--vary", "iXmax=1:5", "--sobol", "8", "--sensitivity-rows", "x.csv", "--until-ci-share",
        "0.1"},
       "--until-ci-share cannot be used with --sensitivity-rows"},
      {{"--vary", "iXmax=1:5", "--sobol", "400000"}, "at most 1000000"},
      // Counted before a coordinate is made: no plan of this size is built.
      {{"--vary", "iXmax=1:5", "--sobol", "9000000000000000000"}, "at most 1000000"},
      {{"--vary", "iXmax=1:5", "--sobol", "8", "--sensitivity", "-"},
       "standard output carries the experiment's rows"},
      {{"--vary", "iXmax=1:5", "--sobol", "8", "--output", "f.csv", "--sensitivity",
        "f.csv.manifest"},
       "is the same file as --output"},
      {{"--vary", "iXmax=1:5", "--sobol", "8", "--sensitivity-rows", "x.csv", "--plot", "-"},
       "standard output carries the indices"},
      {{"--sensitivity-rows", "x.csv"}, "needs the design's options"},
  };
  for (const UsoMalo& u : kUsos) {
    const Proceso r = Correr(u.oOpciones);
    EXPECT_EQ(r.iEstado, 2) << u.oOpciones.back();
    EXPECT_NE(r.sErrores.find(u.sMensaje), std::string::npos) << r.sErrores;
  }
  // Rows of another design, or of part of this one, give no indices.
  const std::vector<std::string> d = {"--vary", "iTotalOrg=5:30", "--sobol", "10"};
  std::vector<std::string> a = d;
  a.insert(a.end(), {"--seed", "2", "--output", Ruta("f.csv")});
  ASSERT_EQ(Correr(a).iEstado, 0);
  const std::string sFilas = Archivo("f.csv");
  oDirectorio.Escribir("mitad.csv", sFilas.substr(0, sFilas.find("\n20,") + 1));
  // A shard merged twice: point 0's row again.
  const std::size_t iSegunda = sFilas.find('\n') + 1;
  oDirectorio.Escribir("dos.csv",
                       sFilas.substr(0, iSegunda) +
                           sFilas.substr(iSegunda, sFilas.find('\n', iSegunda) + 1 - iSegunda) +
                           sFilas.substr(iSegunda));
  for (const auto& [sBase, sSemilla, sArchivo, sMensaje] :
       {std::tuple{"10", "1", "f.csv", "is not this design's"},
        std::tuple{"11", "0", "f.csv", "has 30 of the design's 33 points"},
        std::tuple{"10", "0", "mitad.csv", "has 20 of the design's 30 points"},
        std::tuple{"10", "0", "dos.csv", "point 0 has seed 2 twice"}}) {
    const Proceso r = Correr({"--vary", "iTotalOrg=5:30", "--sobol", sBase, "--design-seed",
                              sSemilla, "--sensitivity-rows", Ruta(sArchivo)},
                             false);
    EXPECT_EQ(r.iEstado, 2) << sArchivo;
    EXPECT_EQ(r.sSalida, "") << sArchivo;
    EXPECT_NE(r.sErrores.find(sMensaje), std::string::npos) << r.sErrores;
  }
}

// A point that lost a replicate, or gained one, would give indices of
// other responses: its rows are refused, naming the point, by
// --sensitivity-rows and by --aggregate-rows alike, every point's seeds
// being those of point 0 (or those --seed and --replicates give).
TEST_F(Sensibilidad, UnPuntoSinSusSemillasRechazado) {
  const std::vector<std::string> d = {"--vary", "iTotalOrg=5:30", "--sobol", "10"};
  std::vector<std::string> a = d;
  a.insert(a.end(), {"--seed", "2", "--replicates", "4", "--output", Ruta("f.csv")});
  ASSERT_EQ(Correr(a).iEstado, 0);
  const std::vector<std::string> l = Lineas(Archivo("f.csv"));
  ASSERT_EQ(l.size(), 1U + 30U * 4U);
  ASSERT_TRUE(l[6].starts_with("1,") && Partir(l[6], ',')[2] == "3") << l[6];
  // The rows with line i's seed made s.
  const auto ConSemilla = [&l](std::size_t i, const std::string& s) {
    std::vector<std::string> c = Partir(l[i], ',');
    c[2] = s;
    std::string f;
    for (const std::string& x : c) f += (f.empty() ? "" : ",") + x;
    return f;
  };
  const auto Juntar = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += x + "\n";
    return s;
  };
  std::vector<std::string> oSinUna = l;
  oSinUna.erase(oSinUna.begin() + 6);
  std::vector<std::string> oCinco = l;
  oCinco.insert(oCinco.begin() + 9, ConSemilla(8, "6"));
  std::vector<std::string> oOtra = l;
  oOtra[6] = ConSemilla(6, "9");
  const std::string sEntera = Juntar(l);
  const struct {
    const char* sCaso;
    std::string sFilas;
    const char* sDice;
  } kCasos[] = {
      {"una fila borrada", Juntar(oSinUna), "point 1 lacks seed 3"},
      {"la ultima fila cortada", sEntera.substr(0, sEntera.size() - 3), "point 29 lacks seed 5"},
      {"cinco semillas de cuatro", Juntar(oCinco), "point 1 has seed 6, which is not"},
      {"una semilla cambiada", Juntar(oOtra), "point 1 has seed 9, which is not"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.sCaso);
    oDirectorio.Escribir("mal.csv", c.sFilas);
    std::vector<std::string> b = d;
    b.insert(b.end(), {"--sensitivity-rows", Ruta("mal.csv")});
    for (const std::vector<std::string>& x :
         {b, std::vector<std::string>{"--aggregate-rows", Ruta("mal.csv")}}) {
      const Proceso r = Correr(x, false);
      EXPECT_EQ(r.iEstado, 2) << x.at(x.size() - 2);
      EXPECT_EQ(r.sSalida, "");
      EXPECT_NE(r.sErrores.find(c.sDice), std::string::npos) << r.sErrores;
    }
  }
  // Seeds given are those every point must hold: the rows' own pass.
  const std::string sAgregado = Salida({"--aggregate-rows", Ruta("f.csv")}, false);
  EXPECT_EQ(Salida({"--aggregate-rows", Ruta("f.csv"), "--seed", "2", "--replicates", "4"}, false),
            sAgregado);
  for (const auto& [sSemilla, sReplicas, sDice] :
       {std::tuple{"2", "3", "point 0 has seed 5, which is not"},
        std::tuple{"1", "4", "point 0 has seed 5, which is not"},
        std::tuple{"2", "5", "point 0 lacks seed 6"}}) {
    const Proceso r = Correr(
        {"--aggregate-rows", Ruta("f.csv"), "--seed", sSemilla, "--replicates", sReplicas}, false);
    EXPECT_EQ(r.iEstado, 2) << sSemilla << " " << sReplicas;
    EXPECT_NE(r.sErrores.find(sDice), std::string::npos) << r.sErrores;
  }
}

}  // namespace
}  // namespace quimeral::e2e
