// Experiments over settings, run as a user runs them: rows equal to seed
// sweeps of each point's settings (refused points included), aggregates and
// curves equal to plain computations from those rows and from each world's
// fates, designs printed and read back, shards merged equal to the whole,
// experiments killed for real and resumed equal to uninterrupted ones, and
// progress on a terminal only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

// Runs the quimeral binary as a child process on small experiment designs and checks its CSV rows,
// aggregates, curves, plots and messages against figures worked out separately. The fixture
// appends the example world to the arguments and runs the child in the test's own temporary
// folder, so files named without a folder in the arguments can be read back by the same name
// afterwards. Runs within one test share that folder: a later run replaces a file of the same
// name, so its contents are read before the next run. The kill and terminal tests start the child
// themselves, and there paths are made absolute first.
const std::string kMundo = QUIMERAL_EJEMPLOS "/Quimeral.ini";

// The shortest digits that read back as the same double, so the expected curves can be compared
// byte for byte: 3 / 3.0 gives "1" and 1 / 3.0 gives "0.3333333333333333". That form needs at most
// 24 characters for a double, hence 32 are enough.
std::string Decimal(double f) {
  char c[32];
  return std::string(c, std::to_chars(c, c + sizeof c, f).ptr);
}

// googletest builds a new fixture object for every test, so tests do not see one another's files,
// while the runs inside one test do. Several tests rely on this, such as the resumed run that
// finds the rows and manifest left by an earlier one.
class Experimento : public testing::Test {
 protected:
  // Hides the free function of the same name, which is why other calls write e2e::Correr. The
  // world goes last, so the arguments must not end in an option that still waits for its value: it
  // would take the world's path instead.
  Proceso Correr(std::vector<std::string> oArgumentos) {
    oArgumentos.push_back(kMundo);
    Ejecucion e;
    e.oDirectorio = oDirectorio.Ruta();
    e.oArgumentos = std::move(oArgumentos);
    e.oPrimerSegundo.reset();
    return e2e::Correr(e);
  }
  // Standard output of a run that must succeed.
  std::string Salida(const std::vector<std::string>& oArgumentos) {
    const Proceso r = Correr(oArgumentos);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and so cannot be used in a
    // function that returns a string. After a failed run the caller therefore goes on with
    // whatever was printed.
    EXPECT_EQ(r.iEstado, 0) << r.sErrores;
    return r.sSalida;
  }
  // Standard output of a run with no settings file that must succeed.
  std::string SinMundo(std::vector<std::string> oArgumentos) {
    // Calls the free function directly because the fixture's own would append the world's settings
    // file, which aggregating existing rows does not take here.
    const Proceso r = e2e::Correr({oDirectorio.Ruta(), std::move(oArgumentos), Destino::kTubo,
                                   std::size_t{16} << 20, std::nullopt});
    EXPECT_EQ(r.iEstado, 0) << r.sErrores;
    return r.sSalida;
  }
  std::string Archivo(const std::string& sNombre) {
    return LeerArchivo(oDirectorio.Ruta() / sNombre);
  }
  // An absolute path, which names the same file whatever folder the child starts in.
  std::string Ruta(const std::string& sNombre) { return (oDirectorio.Ruta() / sNombre).string(); }

  DirectorioTemporal oDirectorio;
};

// Two points refused (no species for the organisms), two that run.
const std::vector<std::string> kRejilla = {
    "--seed", "11", "--vary", "iTotalEsp=0,4", "--vary", "iTotalOrg=5,20", "--replicates", "3"};

TEST_F(Experimento, FilasComoBarridosDeCadaPunto) {
  const Proceso r = Correr(kRejilla);
  ASSERT_EQ(r.iEstado, 0) << r.sErrores;  // refused points are data
  const std::vector<std::string> oFilas = Lineas(r.sSalida);
  ASSERT_EQ(oFilas.size(), 13U);
  EXPECT_EQ(oFilas[0],
            "point,iTotalEsp,iTotalOrg,seed,status,assembled,immortal,ends_after,steady_from,"
            "longest_life");
  // The order the program must number the points in: the last key given varies fastest, so point 1
  // is (0, 20) and not (4, 5).
  const std::vector<std::pair<int, int>> oPuntos = {{0, 5}, {0, 20}, {4, 5}, {4, 20}};
  for (std::size_t p = 0; p < oPuntos.size(); ++p) {
    const auto [iEsp, iOrg] = oPuntos[p];
    const std::string sPunto =
        std::to_string(p) + "," + std::to_string(iEsp) + "," + std::to_string(iOrg) + ",";
    if (iEsp == 0) {
      // A refused run keeps its row, with the seed and the status, and leaves the five result
      // columns empty: "0,0,5,11,refused,,,,,".
      for (int s = 0; s < 3; ++s)
        EXPECT_EQ(oFilas[1 + 3 * p + s], sPunto + std::to_string(11 + s) + ",refused,,,,,");
      // Its reasons once, naming the point.
      const std::string sNombre =
          "point " + std::to_string(p) + " (iTotalEsp=0, iTotalOrg=" + std::to_string(iOrg) + ")";
      // Searching again from i + 1 shows that three refused seeds give one message and not three.
      // Were the name missing, i + 1 would wrap to 0 and the second search would find nothing
      // either, so only the first check would fail.
      const std::size_t i = r.sErrores.find(sNombre);
      EXPECT_NE(i, std::string::npos) << r.sErrores;
      EXPECT_EQ(r.sErrores.find(sNombre, i + 1), std::string::npos) << r.sErrores;
      continue;
    }
    // The same settings given with --set and swept over the same seeds, without a design: the
    // program's other way to the same worlds.
    const std::vector<std::string> oBarrido =
        Lineas(Salida({"--seed", "11", "--replicates", "3", "--set", "iTotalEsp=4", "--set",
                       "iTotalOrg=" + std::to_string(iOrg)}));
    ASSERT_EQ(oBarrido.size(), 4U);
    for (int s = 0; s < 3; ++s) {
      // A sweep's row begins with the seed and has no status. Cutting at the first comma puts the
      // point in front and "ok" in between, so "11,rest" becomes "2,4,5,11,ok,rest"; the second
      // part keeps its own comma.
      const std::string& b = oBarrido[1 + s];
      const std::size_t iComa = b.find(',');
      EXPECT_EQ(oFilas[1 + 3 * p + s], sPunto + b.substr(0, iComa) + ",ok" + b.substr(iComa));
    }
  }
}

// The last line of each organism alive at start of one world (none: never dies).
std::vector<std::optional<std::uint64_t>> Ultimas(const std::string& sDestinos) {
  std::vector<std::optional<std::uint64_t>> o;
  const std::vector<std::string> l = Lineas(sDestinos);
  for (std::size_t i = 1; i < l.size(); ++i) {
    const std::vector<std::string> c = Partir(l[i], ',');
    if (c[2] != "1") continue;
    // The explicit optional gives both branches a common type; nullopt and a bare number have
    // none. The empty field has to be tested first because stoull throws on an empty string.
    o.push_back(c[8].empty() ? std::nullopt : std::optional<std::uint64_t>(std::stoull(c[8])));
  }
  return o;
}

// Rebuilds both files by slower means. The aggregate comes from the printed rows, and the curves
// from the fates of each world run again on its own. Three threads are used so that the order in
// which runs finish may differ from the order of the rows.
TEST_F(Experimento, AgregadoYCurvasComoLaCuentaLlana) {
  std::vector<std::string> a = kRejilla;
  a.insert(a.end(), {"--aggregate", "agg.csv", "--curves", "cur.csv", "-j", "3"});
  const std::vector<std::string> oFilas = Lineas(Salida(a));
  const std::vector<std::string> oAgregado = Lineas(Archivo("agg.csv"));
  ASSERT_EQ(oAgregado.size(), 5U);
  EXPECT_EQ(oAgregado[1], "0,0,5,refused,0,,,,,,,,,,,,,");
  EXPECT_EQ(oAgregado[2], "1,0,20,refused,0,,,,,,,,,,,,,");
  // Filled from points 2 and 3 alone and compared with the whole file at the end, which also
  // proves that refused points have no curve.
  std::string sCurvas = "point,line,alive_share,alive_mean\n";
  for (std::size_t p = 2; p < 4; ++p) {
    SCOPED_TRACE(testing::Message() << "punto " << p);
    // From the rows: never-ending share and the ends' mean and sd.
    std::vector<double> oFinales;
    double fArmados = 0, fEternos = 0;
    std::vector<std::vector<std::optional<std::uint64_t>>> oMundos;
    for (std::size_t s = 0; s < 3; ++s) {
      const std::vector<std::string> c = Partir(oFilas[1 + 3 * p + s], ',');
      fArmados += std::stod(c[5]);
      // An empty ends_after marks a world that never ends. It counts towards the never-ending
      // share and stays out of the mean, since it has no end to average.
      if (c[7].empty()) {
        fEternos += 1;
      } else {
        oFinales.push_back(std::stod(c[7]));
      }
      // Makes this row's world again by itself, with its seed and organism count, to get its
      // fates. Every pass writes the same f.csv, so it has to be read before the next one.
      Salida({"--seed", c[3], "-q", "--fates", "f.csv", "--set", "iTotalEsp=4", "--set",
              "iTotalOrg=" + c[2]});
      oMundos.push_back(Ultimas(Archivo("f.csv")));
    }
    const std::vector<std::string> g = Partir(oAgregado[1 + p], ',');
    ASSERT_EQ(g.size(), 18U);
    EXPECT_EQ(g[3], "ok");
    EXPECT_EQ(g[15], std::to_string(oFinales.size()));  // the runs ends_after rests on
    EXPECT_EQ(g[16] + g[17], "");                       // no target
    EXPECT_EQ(g[4], "3");
    EXPECT_DOUBLE_EQ(std::stod(g[5]), fEternos / 3);
    // The Wilson 95 % interval for a share q of n runs, with centre c and half width h. With 3 of
    // 3 runs never ending, c is about 0.719 and h about 0.281, so it goes from about 0.438 to 1;
    // unlike the plain normal interval it keeps a width at q = 0 or 1. The max and min below take
    // off what rounding may put outside 0 to 1.
    const double z = 1.959963984540054, n = 3, q = fEternos / 3;
    const double c = (q + z * z / (2 * n)) / (1 + z * z / n);
    const double h = z / (1 + z * z / n) * std::sqrt(q * (1 - q) / n + z * z / (4 * n * n));
    EXPECT_NEAR(std::stod(g[6]), std::max(0.0, c - h), 1e-12);
    EXPECT_NEAR(std::stod(g[7]), std::min(1.0, c + h), 1e-12);
    // The spread divides by the number of ends less one, so it needs two of them; that test comes
    // first and guards the reading of g[9]. Equal ends give a spread of 0, for which the strict
    // comparisons with the interval's bounds are not asked.
    if (oFinales.size() >= 2 && std::stod(g[9]) > 0) {
      double m = 0, v = 0;
      for (const double x : oFinales) m += x / oFinales.size();
      for (const double x : oFinales) v += (x - m) * (x - m) / (oFinales.size() - 1);
      EXPECT_NEAR(std::stod(g[8]), m, 1e-12);
      EXPECT_NEAR(std::stod(g[9]), std::sqrt(v), 1e-12);
      EXPECT_LT(std::stod(g[10]), m);
      EXPECT_GT(std::stod(g[11]), m);
    }
    EXPECT_NEAR(std::stod(g[12]), fArmados / 3, 1e-12);
    // The curve, line by line, from the fates.
    std::uint64_t L = 0;
    for (std::size_t s = 0; s < 3; ++s) {
      const std::vector<std::string> c = Partir(oFilas[1 + 3 * p + s], ',');
      L = std::max<std::uint64_t>(L, std::stoull(c[7].empty() ? c[8] : c[7]));
    }
    for (std::uint64_t k = 0; k <= L; ++k) {
      // Two different counts over the worlds: those with anyone alive at line k, and the organisms
      // alive in all of them together. An organism whose last line is k still counts at k. Living
      // counts of 2, 0 and 4 give a share of 2/3 and a mean of 2.
      std::uint64_t iConVida = 0, iVivos = 0;
      for (const auto& m : oMundos) {
        const auto v =
            std::count_if(m.begin(), m.end(), [k](const auto& u) { return !u || *u >= k; });
        iConVida += v > 0;
        iVivos += v;
      }
      sCurvas += std::to_string(p) + "," + std::to_string(k) + "," + Decimal(iConVida / 3.0) + "," +
                 Decimal(iVivos / 3.0) + "\n";
    }
  }
  // One comparison of the whole text, so the order of the points, the number of lines and every
  // digit count, and not just the values.
  EXPECT_EQ(Archivo("cur.csv"), sCurvas);
}

// A range MIN:MAX:STEP includes its upper end when a step lands on it: 3:30:9 is 3, 12, 21 and 30.
// With two widths that makes eight points, the first key changing slowest.
TEST_F(Experimento, DisenoImpresoYLeidoDaLasMismasFilas) {
  const std::string sDiseno =
      Salida({"--vary", "iTotalOrg=3:30:9", "--vary", "iXmax=50,200", "--print-design"});
  EXPECT_EQ(sDiseno, "iTotalOrg,iXmax\n3,50\n3,200\n12,50\n12,200\n21,50\n21,200\n30,50\n30,200\n");
  // What --print-design wrote is fed back unchanged through --design, so the printed form has to
  // be a valid design file with the points in the same order; otherwise the rows would carry other
  // point numbers.
  oDirectorio.Escribir("d.csv", sDiseno);
  EXPECT_EQ(Salida({"--seed", "3", "--design", Ruta("d.csv"), "--replicates", "2"}),
            Salida({"--seed", "3", "--vary", "iTotalOrg=3:30:9", "--vary", "iXmax=50,200",
                    "--replicates", "2"}));
  // A sample: the same points for the same seed, others for another.
  const std::vector<std::string> m = {
      "--vary", "iTotalOrg=1:100", "--vary", "iXmax=10:1000", "--sample", "10", "--print-design"};
  std::vector<std::string> m7 = m, m8 = m;
  m7.insert(m7.end(), {"--design-seed", "7"});
  m8.insert(m8.end(), {"--design-seed", "8"});
  const std::string sMuestra = Salida(m7);
  EXPECT_EQ(Lineas(sMuestra).size(), 11U);
  EXPECT_EQ(Salida(m7), sMuestra);
  EXPECT_NE(Salida(m8), sMuestra);
  // Leaving out --design-seed must equal giving 0, which keeps a sample repeatable even for a user
  // who names no seed.
  EXPECT_EQ(Salida(m), Salida([&] {
              auto v = m;
              v.insert(v.end(), {"--design-seed", "0"});
              return v;
            }()));
}

// Nine points of four seeds make 36 runs. The split into 36 gives one run a shard, and the split
// into 50 leaves some shards with no run, whose output must then be the header alone for the
// joined text to match.
TEST_F(Experimento, FragmentosUnidosIgualAlTodo) {
  const std::vector<std::string> a = {
      "--seed", "5", "--vary", "iTotalOrg=4,9,30", "--vary", "iTipMatEsp=1:3", "--replicates", "4"};
  // Takes its list by value and puts the common arguments in front, leaving the shared list as it
  // was for the next call.
  auto Con = [&a](std::vector<std::string> b) {
    b.insert(b.begin(), a.begin(), a.end());
    return b;
  };
  const std::string sTodo = Salida(Con({"-j", "1", "--aggregate", "agg.csv"}));
  EXPECT_EQ(Salida(Con({"-j", "7"})), sTodo);
  for (const int T : {2, 5, 36, 50}) {
    std::string sJuntas;
    for (int i = 0; i < T; ++i) {
      const std::string s = Salida(Con({"--shard", std::to_string(i) + "/" + std::to_string(T)}));
      // The header is kept from shard 0 and cut from the others. The pieces are joined in shard
      // order with no sorting, so a shard must hold a consecutive stretch of the whole run's rows.
      sJuntas += i == 0 ? s : s.substr(s.find('\n') + 1);
    }
    EXPECT_EQ(sJuntas, sTodo) << T;
  }
  // The aggregate of the merged rows, whatever their order within a point.
  oDirectorio.Escribir("filas.csv", sTodo);
  const Proceso r = e2e::Correr({oDirectorio.Ruta(),
                                 {"--aggregate-rows", Ruta("filas.csv")},
                                 Destino::kTubo,
                                 std::size_t{16} << 20,
                                 std::nullopt});
  ASSERT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_EQ(r.sSalida, Archivo("agg.csv"));
  std::vector<std::string> l = Lineas(sTodo);
  std::reverse(l.begin() + 1, l.begin() + 5);
  std::string sRevueltas;
  for (const std::string& s : l) sRevueltas += s + "\n";
  oDirectorio.Escribir("revueltas.csv", sRevueltas);
  const Proceso v =
      e2e::Correr({oDirectorio.Ruta(),
                   {"--aggregate-rows", Ruta("revueltas.csv"), "--aggregate", Ruta("a2.csv")},
                   Destino::kTubo,
                   std::size_t{16} << 20,
                   std::nullopt});
  ASSERT_EQ(v.iEstado, 0) << v.sErrores;
  EXPECT_EQ(Archivo("a2.csv"), Archivo("agg.csv"));
}

// Rows of one point that disagree on its values are shards of two designs:
// aggregated together they would mix two points under one number.
TEST_F(Experimento, FilasDeOtroDisenoRechazadas) {
  const std::string sFilas =
      Salida({"--seed", "5", "--vary", "iTotalOrg=4,9", "--replicates", "3"});
  std::vector<std::string> l = Lineas(sFilas);
  ASSERT_EQ(l.size(), 7U);
  ASSERT_EQ(l[6].rfind("1,9,", 0), 0U) << l[6];
  l[6].replace(0, 4, "1,30,");
  std::string sMezcla;
  for (const std::string& s : l) sMezcla += s + "\n";
  const Proceso r = e2e::Correr({oDirectorio.Ruta(),
                                 {"--aggregate-rows", oDirectorio.Escribir("mezcla.csv", sMezcla)},
                                 Destino::kTubo,
                                 std::size_t{16} << 20,
                                 std::nullopt});
  EXPECT_EQ(r.iEstado, 2);
  EXPECT_NE(r.sErrores.find("line 7"), std::string::npos) << r.sErrores;
  EXPECT_NE(r.sErrores.find("iTotalOrg=30 against iTotalOrg=9"), std::string::npos) << r.sErrores;
}

// A rows file whose last row was cut short (every process of the run
// killed at once, as a cgroup's kill does): --aggregate-rows and --resume
// drop that row and say so; the aggregate of a point a seed short is
// refused, and the resume makes the run again.
TEST_F(Experimento, FilaCortadaSeDescartaYSeDice) {
  // Two points of seeds 5 to 7, run to the end first so that a whole rows file, its aggregate and
  // its manifest exist to cut and compare with.
  const std::vector<std::string> a = {"--seed",       "5",      "--vary",   "iTotalOrg=4,9",
                                      "--replicates", "3",      "--output", "filas.csv",
                                      "--aggregate",  "agg.csv"};
  ASSERT_EQ(Correr(a).iEstado, 0);
  const std::string sFilas = Archivo("filas.csv");
  const std::string sAgregado = Archivo("agg.csv");
  const std::vector<std::string> l = Lineas(sFilas);
  ASSERT_EQ(l.size(), 7U);
  // Within the sixth row, and within the last: what stays could pass for a row.
  for (const std::size_t iFila : {5U, 6U}) {
    SCOPED_TRACE(testing::Message() << "cut in line " << iFila + 1);
    std::string sAntes;
    for (std::size_t k = 0; k < iFila; ++k) sAntes += l[k] + "\n";
    // Drops the line end and the last two characters. Nothing but the missing line end shows that
    // the row is incomplete, since the shorter text may still have valid fields.
    const std::string sCortada = sAntes + l[iFila].substr(0, l[iFila].size() - 2);

    oDirectorio.Escribir("cortada.csv", sCortada);
    const Proceso g = Correr({"--aggregate-rows", Ruta("cortada.csv")});
    EXPECT_EQ(g.iEstado, 2);
    EXPECT_EQ(g.sSalida, "");
    EXPECT_NE(g.sErrores.find("cortada.csv: its last line, cut short (no line end), is dropped"),
              std::string::npos)
        << g.sErrores;
    EXPECT_NE(g.sErrores.find("point 1 lacks seed " + std::to_string(iFila + 1)), std::string::npos)
        << g.sErrores;

    // Puts the cut text in place of the finished rows and leaves the manifest beside them, without
    // which --resume refuses the file. The resumed run restores the full file, so the second pass
    // starts from the same state as the first.
    oDirectorio.Escribir("filas.csv", sCortada);
    std::vector<std::string> b = a;
    b.push_back("--resume");
    const Proceso r = Correr(b);
    ASSERT_EQ(r.iEstado, 0) << r.sErrores;
    EXPECT_EQ(Archivo("filas.csv"), sFilas);
    EXPECT_EQ(Archivo("agg.csv"), sAgregado);
    EXPECT_NE(
        r.sErrores.find("--resume filas.csv: its last line, cut short (no line end), is dropped"),
        std::string::npos)
        << r.sErrores;
  }
}

TEST_F(Experimento, HastaIcEnDosEtapas) {
  // Two targets at once, a width for the mean end and one for the never-ending share, under a cap
  // of 300 runs a point. A pilot of 20 runs sets how many more each point gets, and those later
  // runs alone make up its figures.
  const std::vector<std::string> oObjetivos = {"--until-ci", "1.6",          "--until-ci-share",
                                               "0.25",       "--replicates", "300"};
  std::vector<std::string> a = {
      "--seed",  "1",  "--vary", "iTotalOrg=10,40", "--vary", "iMaxMatTip=1:3", "--aggregate",
      "agg.csv", "-j", "1"};
  a.insert(a.end(), oObjetivos.begin(), oObjetivos.end());
  const std::string sFilas = Salida(a);
  // Index 9 is the value of -j. The same rows with one thread and with six show that the plan does
  // not depend on which run finishes first.
  a[9] = "6";
  EXPECT_EQ(Salida(a), sFilas);
  const std::vector<std::string> l = Lineas(sFilas);
  const std::vector<std::string> oAgregado = Lineas(Archivo("agg.csv"));
  ASSERT_EQ(oAgregado.size(), 7U);
  // First every point's pilot (seeds 1 to 20), in point order.
  for (std::size_t i = 0; i < 6 * 20; ++i) {
    const std::vector<std::string> c = Partir(l.at(1 + i), ',');
    EXPECT_EQ(c[0], std::to_string(i / 20));
    EXPECT_EQ(c[3], std::to_string(1 + i % 20));
  }
  std::map<std::string, std::string> oMetas;
  // The first row after the pilots of the six points. The loop moves it through the second stage,
  // and the check after the loop that it equals the number of lines leaves no room for extra rows.
  std::size_t iFila = 1 + 6 * 20;
  for (std::size_t p = 0; p < 6; ++p) {
    SCOPED_TRACE(testing::Message() << "punto " << p);
    const std::vector<std::string> g = Partir(oAgregado[1 + p], ',');
    ASSERT_EQ(g.size(), 18U);
    // The runs its pilot asked for, at most K less the pilot, and no more:
    // seeds 21 on, on which alone the figures rest.
    const std::uint64_t iRuns =
        g[16].empty() ? 280 : std::min<std::uint64_t>(280, std::stoull(g[16]));
    EXPECT_EQ(g[4], std::to_string(iRuns));
    for (std::uint64_t k = 20; k < 20 + iRuns; ++k, ++iFila) {
      const std::vector<std::string> c = Partir(l.at(iFila), ',');
      EXPECT_EQ(c[0], std::to_string(p));
      EXPECT_EQ(c[3], std::to_string(1 + k));
    }
    // The plan is the pilot's: its rows alone ask for as many.
    std::string sPiloto = l[0] + "\n";
    for (std::size_t i = 0; i < 20; ++i) sPiloto += l[1 + 20 * p + i] + "\n";
    std::vector<std::string> b = {"--aggregate-rows", oDirectorio.Escribir("piloto.csv", sPiloto)};
    b.insert(b.end(), oObjetivos.begin(), oObjetivos.end());
    EXPECT_EQ(Partir(Lineas(SinMundo(b)).at(1), ',')[16], g[16]);
    // No interval of zero width is called 95 %.
    if (!g[10].empty()) {
      EXPECT_LT(std::stod(g[10]), std::stod(g[11]));
    }
    EXPECT_LT(std::stod(g[6]), std::stod(g[7]));
    // Used as a set of the outcomes seen. Both "met" and "cap" must turn up among the six points,
    // or one of the two ways a point can stop would go untested.
    oMetas[g[17]] = g[17];
    if (g[17] == "met") {
      // The targets are full widths, upper bound less lower bound, and not half widths.
      EXPECT_LE(std::stod(g[11]) - std::stod(g[10]), 1.6);
      EXPECT_LE(std::stod(g[7]) - std::stod(g[6]), 0.25);
    }
  }
  EXPECT_EQ(iFila, l.size());
  EXPECT_TRUE(oMetas.count("met") && oMetas.count("cap")) << oMetas.size();
  // The rows, grouped by point, aggregate as the experiment did.
  std::string sOrdenadas = l[0] + "\n";
  // The experiment prints all the pilots before any second stage, so a point's rows lie in two
  // places. Picking them point by point brings them together and keeps the seeds of a point in
  // order.
  for (std::size_t p = 0; p < 6; ++p) {
    for (std::size_t i = 1; i < l.size(); ++i) {
      if (l[i].starts_with(std::to_string(p) + ",")) sOrdenadas += l[i] + "\n";
    }
  }
  std::vector<std::string> b = {"--aggregate-rows", oDirectorio.Escribir("todas.csv", sOrdenadas)};
  b.insert(b.end(), oObjetivos.begin(), oObjetivos.end());
  EXPECT_EQ(SinMundo(b), Archivo("agg.csv"));
}

TEST_F(Experimento, UnDibujoSegunElDiseno) {
  // The form of the picture follows the design: one key, two keys, or small multiples for a sample
  // or three keys. Four by two by two values make 16 points, of which 12 are drawn and 12 to 15
  // are named as left out. The values 30, 300 and 3000 get a log scale without asking, while 50
  // and 60 need --log-x.
  const struct {
    std::vector<std::string> a;
    const char* sTitulo;
  } kCasos[] = {
      {{"--vary", "iMaxMatTip=1:4"}, "Experiment over iMaxMatTip: "},
      {{"--vary", "iTotalEsp=0,4", "--vary", "iMaxMatTip=1:3"},
       "Experiment over iTotalEsp and iMaxMatTip: "},
      {{"--vary", "iTotalOrg=5:50", "--vary", "iMaxMatTip=1:4", "--sample", "3"},
       "Survival at each point: "},
      {{"--vary", "iTotalOrg=5:50", "--vary", "iMaxMatTip=1:4", "--sample", "3"},
       "share of runs that never end (colour)"},
      {{"--vary", "iTotalOrg=5,9,13,17", "--vary", "iMaxMatTip=1,2", "--vary", "iXmax=50,60"},
       "4 of 16 points not drawn (12-15): pick which, at most 12, with --plot-points LIST"},
      {{"--vary", "iTotalMat=30,300,3000"}, "iTotalMat (log scale)"},
      {{"--vary", "iXmax=50,60", "--log-x"}, "iXmax (log scale)"},
  };
  for (const auto& c : kCasos) {
    std::vector<std::string> a = {"--seed", "2", "--replicates", "3", "--plot", "p.svg"};
    a.insert(a.end(), c.a.begin(), c.a.end());
    Salida(a);
    const std::string s = Archivo("p.svg");
    EXPECT_TRUE(s.starts_with("<?xml")) << c.sTitulo;
    EXPECT_NE(s.find(c.sTitulo), std::string::npos) << s.substr(0, 600);
  }
  // A shard holds only some points: no picture of it.
  const Proceso r = Correr({"--vary", "iXmax=1,2", "--plot", "p.svg", "--shard", "0/2"});
  EXPECT_EQ(r.iEstado, 2);
  EXPECT_NE(r.sErrores.find("--shard"), std::string::npos);
}

// The panels' titles of the small multiples in sSvg, in order.
std::vector<std::string> Paneles(const std::string& sSvg) {
  std::vector<std::string> s;
  // A title is found as text that starts with "point " right after a tag closes, and runs up to
  // the next tag. Asking for the ">" keeps the word out when it stands inside a sentence of the
  // picture.
  for (std::size_t i = sSvg.find(">point "); i != std::string::npos;
       i = sSvg.find(">point ", i + 1)) {
    s.push_back(sSvg.substr(i + 1, sSvg.find('<', i) - i - 1));
  }
  return s;
}

// Fourteen points and twelve panels: the picture says which two it leaves
// out and how to draw them, and --plot-points draws those.
TEST_F(Experimento, PanelesElegidos) {
  const std::vector<std::string> a = {
      "--seed", "2",           "--replicates", "2",  "--vary", "iTotalOrg=5:40",
      "--vary", "iXmax=20:60", "--sample",     "14", "--plot", "p.svg"};
  Salida(a);
  std::string s = Archivo("p.svg");
  EXPECT_EQ(Paneles(s).size(), 12U);
  EXPECT_NE(s.find("2 of 14 points not drawn (12-13): pick which, at most 12, with --plot-points"),
            std::string::npos);
  EXPECT_EQ(s.find("--curves"), std::string::npos) << "no file was asked for";
  std::vector<std::string> b = a;
  // Given as 13,12 but expected as 12 and 13: the panels follow the order of the points and not
  // that of the list.
  b.insert(b.end(), {"--plot-points", "13,12"});
  Salida(b);
  s = Archivo("p.svg");
  EXPECT_EQ(Paneles(s), (std::vector<std::string>{"point 12", "point 13"}));
  EXPECT_NE(s.find("12 of 14 points not drawn (0-11)"), std::string::npos);
  // The last argument is the list itself, so this replaces the earlier choice. The range 0-10 is
  // eleven points and 13 makes twelve, exactly the limit; one more is refused in the next test.
  b.back() = "0-10,13";  // as many as the panels
  Salida(b);
  s = Archivo("p.svg");
  EXPECT_EQ(Paneles(s).size(), 12U);
  EXPECT_EQ(Paneles(s).back(), "point 13");
  EXPECT_NE(s.find("2 of 14 points not drawn (11-12)"), std::string::npos);
}

TEST_F(Experimento, PanelesElegidosRechazados) {
  const std::vector<std::string> kMuestra = {"--vary",      "iTotalOrg=5:40", "--vary",
                                             "iXmax=20:60", "--sample",       "14"};
  // The edges of the list's syntax: a point past the end, 0-12 that is thirteen points, a point
  // named twice through a range, a range that goes down, and empty, signed, spaced or hexadecimal
  // numbers. The long range ends at the largest 64-bit value, where a count made as end less start
  // plus one would wrap to 0 and slip under the limit.
  const struct {
    std::vector<std::string> a;
    const char* sDice;
  } kCasos[] = {
      {{"--plot-points", "14"},
       "--plot-points '14': no point 14; the design has 14 points, 0 to 13"},
      {{"--plot-points", "0-12"}, "--plot-points '0-12': more than 12 points"},
      {{"--plot-points", "0-18446744073709551615"}, "more than 12 points"},
      {{"--plot-points", "1,1-2"}, "--plot-points '1,1-2': point 1 is named twice"},
      {{"--plot-points", "1,5-3"},
       "--plot-points '1,5-3': '5-3': the range goes down; write it 3-5"},
      {{"--plot-points", "1,,2"}, "'': expected point numbers and ranges"},
      {{"--plot-points", ""}, "--plot-points '': expected point numbers"},
      {{"--plot-points", "-1"}, "--plot-points '-1': expected point numbers"},
      {{"--plot-points", "1 "}, "--plot-points '1 ': expected point numbers"},
      {{"--plot-points", "0x1"}, "--plot-points '0x1': expected point numbers"},
  };
  for (const auto& c : kCasos) {
    std::vector<std::string> a = {"--plot", "p.svg"};
    a.insert(a.end(), kMuestra.begin(), kMuestra.end());
    a.insert(a.end(), c.a.begin(), c.a.end());
    const Proceso r = Correr(a);
    EXPECT_EQ(r.iEstado, 2) << c.a.back();
    EXPECT_NE(r.sErrores.find(c.sDice), std::string::npos) << r.sErrores;
    // Nothing on standard output: the list is refused before any row is printed.
    EXPECT_EQ(r.sSalida, "");
  }
  // Only the small multiples have points to pick.
  const struct {
    std::vector<std::string> a;
    const char* sDice;
  } kOtros[] = {
      {{"--vary", "iXmax=1,2", "--plot-points", "1"}, "--plot-points needs --plot"},
      {{"--vary", "iXmax=1,2", "--plot", "p.svg", "--plot-points", "1"}, "small multiples only"},
      {{"--vary", "iXmax=1:3", "--morris", "2", "--plot", "p.svg", "--plot-points", "1"},
       "--plot-points cannot be used with --morris"},
      {{"--plot-points", "1"}, "only works with --vary"},
  };
  for (const auto& c : kOtros) {
    const Proceso r = Correr(c.a);
    EXPECT_EQ(r.iEstado, 2) << c.a[1];
    EXPECT_NE(r.sErrores.find(c.sDice), std::string::npos) << r.sErrores;
  }
}

// The README's worked example is what the program gives.
TEST_F(Experimento, ElEjemploDelReadme) {
  // The path goes up from the examples folder to the README, so the text checked is the one in the
  // source tree and an outdated example fails here.
  const std::string sReadme =
      LeerArchivo(std::filesystem::path(QUIMERAL_EJEMPLOS) / ".." / "README.md");
  Salida({"--seed", "1", "--vary", "iTotalOrg=10,20,40", "--vary", "iMaxMatTip=1:3", "--replicates",
          "30", "--output", "rows.csv", "--aggregate", "agg.csv"});
  const std::vector<std::string> oFilas = Lineas(Archivo("rows.csv"));
  const std::size_t i = sReadme.find("```text\n" + oFilas[0] + "\n");
  ASSERT_NE(i, std::string::npos) << "the README no longer shows the rows";
  // The offset 8 steps over the fence, seven characters and a line end. The length is that of the
  // header and two rows, plus their three line ends.
  EXPECT_EQ(sReadme.substr(i + 8, oFilas[0].size() + oFilas[1].size() + oFilas[2].size() + 3),
            oFilas[0] + "\n" + oFilas[1] + "\n" + oFilas[2] + "\n");
  // The aggregate rows are shown cut short, ending in "...".
  const std::vector<std::string> oAgregado = Lineas(Archivo("agg.csv"));
  for (std::size_t k = 1; k <= 2; ++k) {
    const std::string& a = oAgregado[k];
    // The first 12 characters are enough to find the row, and the line end in front ties the match
    // to the start of a line. What stands between there and the "..." must be the beginning of the
    // real row, and longer than 60 characters so that the comparison covers some figures.
    const std::size_t j = sReadme.find("\n" + a.substr(0, 12));
    ASSERT_NE(j, std::string::npos) << a;
    const std::string sMostrada = sReadme.substr(j + 1, sReadme.find("...", j) - j - 1);
    EXPECT_TRUE(a.starts_with(sMostrada)) << sMostrada << "\n" << a;
    EXPECT_GT(sMostrada.size(), 60U);
  }
}

// ---------------------------------------------------------------------------
// Long experiments.

// A world that takes some milliseconds a run, so that a kill lands mid-way.
const std::vector<std::string> kLargo = {"--seed",       "21",
                                         "--vary",       "iTotalOrg=20000,30000",
                                         "--vary",       "iTotalMat=200000,300000",
                                         "--set",        "iTotalAmb=200",
                                         "--replicates", "12",
                                         "-j",           "2",
                                         "--output",     "filas.csv",
                                         "--aggregate",  "agg.csv",
                                         "--curves",     "cur.csv",
                                         "--no-progress"};

// The pointers lead into the strings of a, so a must outlive the result and not change after the
// call. The null pointer at the end is what exec needs to know where the arguments stop.
std::vector<char*> Argv(std::vector<std::string>& a) {
  std::vector<char*> o;
  for (std::string& s : a) o.push_back(s.data());
  o.push_back(nullptr);
  return o;
}

// Starts the experiment in sCarpeta and kills it (SIGKILL) once its rows
// file holds iFilas lines; false if it ended first.
bool MatarTras(const std::string& sCarpeta, std::size_t iFilas) {
  std::vector<std::string> a = {QUIMERAL_BIN};
  a.insert(a.end(), kLargo.begin(), kLargo.end());
  a.push_back(kMundo);
  // The spawned child inherits the test's working folder and not sCarpeta, so each name ending in
  // .csv gets its folder here. The world's file ends in .ini and is left alone.
  for (std::string& s : a) {
    if (s.ends_with(".csv")) s = sCarpeta + "/" + s;
  }
  // Sends the child's output and errors to /dev/null, so that they stay out of the test's own
  // output.
  posix_spawn_file_actions_t oAcciones;
  posix_spawn_file_actions_init(&oAcciones);
  posix_spawn_file_actions_addopen(&oAcciones, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&oAcciones, 2, "/dev/null", O_WRONLY, 0);
  pid_t iHijo = 0;
  std::vector<char*> v = Argv(a);
  const int e = posix_spawn(&iHijo, v[0], &oAcciones, nullptr, v.data(), environ);
  posix_spawn_file_actions_destroy(&oAcciones);
  if (e != 0) return false;
  bool bMatado = false;
  for (int iEstado = 0;;) {
    // With WNOHANG the call returns 0 while the child runs. If it returns the child's number, the
    // child ended by itself and has been collected, so the loop stops with bMatado still false.
    if (waitpid(iHijo, &iEstado, WNOHANG) == iHijo) break;
    std::ifstream oArchivo(sCarpeta + "/filas.csv", std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(oArchivo)),
                        std::istreambuf_iterator<char>());
    // Counts line ends in the whole file, read anew on every turn. Until the program creates the
    // file the text is empty and the count 0, which is below every limit asked for. The header
    // counts as a line, so a limit of 1 can kill before the first row.
    if (static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')) >= iFilas) {
      kill(iHijo, SIGKILL);
      waitpid(iHijo, &iEstado, 0);
      // The child may end by itself between the count and the kill. Its wait status then shows a
      // normal exit, and the function answers false, so a finished run is not taken for an
      // interrupted one.
      bMatado = WIFSIGNALED(iEstado);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return bMatado;
}

TEST_F(Experimento, MatadoYReanudadoIgualQueSinCortes) {
  // The uninterrupted run writes to a folder of its own, so its files stay for comparison while
  // each kill gets a fresh folder. Two by two points of 12 seeds give 48 rows and the header, 49
  // lines.
  DirectorioTemporal oEntero;
  const std::vector<std::string> b = [&] {
    auto v = kLargo;
    for (std::string& s : v) {
      if (s.ends_with(".csv")) s = (oEntero.Ruta() / s).string();
    }
    return v;
  }();
  ASSERT_EQ(Correr(b).iEstado, 0);
  const std::string sFilas = LeerArchivo(oEntero.Ruta() / "filas.csv");
  ASSERT_EQ(Lineas(sFilas).size(), 49U);
  int iMatados = 0;
  // From the header alone to almost the end, so the cut falls in different points of the design.
  // At 47 of 49 lines the program may well finish before the signal arrives, and that case is then
  // skipped.
  for (const std::size_t iFilas : {1, 8, 14, 30, 47}) {
    SCOPED_TRACE(testing::Message() << "muerto tras " << iFilas << " lineas");
    DirectorioTemporal d;
    if (!MatarTras(d.Ruta().string(), iFilas)) continue;  // ended before the kill landed
    ++iMatados;
    std::vector<std::string> a = kLargo;
    for (std::string& s : a) {
      if (s.ends_with(".csv")) s = (d.Ruta() / s).string();
    }
    a.push_back("--resume");
    const Proceso r = Correr(a);
    ASSERT_EQ(r.iEstado, 0) << r.sErrores;
    EXPECT_EQ(LeerArchivo(d.Ruta() / "filas.csv"), sFilas);
    EXPECT_EQ(LeerArchivo(d.Ruta() / "agg.csv"), LeerArchivo(oEntero.Ruta() / "agg.csv"));
    EXPECT_EQ(LeerArchivo(d.Ruta() / "cur.csv"), LeerArchivo(oEntero.Ruta() / "cur.csv"));
  }
  // Skipped cases check nothing, so at least three of the five kills must have landed for the test
  // to mean anything.
  EXPECT_GE(iMatados, 3);
}

TEST_F(Experimento, ReanudarOtroExperimentoSeRechaza) {
  const std::vector<std::string> a = {"--seed",        "1",        "--vary",
                                      "iTotalOrg=5,6", "--output", "filas.csv"};
  ASSERT_EQ(Correr(a).iEstado, 0);
  const std::string sFilas = Archivo("filas.csv");
  // Each case departs from the first run in one respect: the seed, the values of the design, a
  // setting or the replicates. The message must name that difference, and the rows already there
  // must stay as they were.
  const struct {
    std::vector<std::string> a;
    const char* sDice;
  } kOtros[] = {{{"--seed", "2", "--vary", "iTotalOrg=5,6"}, "seeds 2"},
                {{"--seed", "1", "--vary", "iTotalOrg=5,7"}, "design"},
                {{"--seed", "1", "--vary", "iTotalOrg=5,6", "--set", "iXmax=9"}, "iXmax=9"},
                {{"--seed", "1", "--vary", "iTotalOrg=5,6", "--replicates", "2"}, "replicates 2"}};
  for (const auto& o : kOtros) {
    std::vector<std::string> b = o.a;
    b.insert(b.end(), {"--output", "filas.csv", "--resume"});
    const Proceso r = Correr(b);
    EXPECT_EQ(r.iEstado, 2) << o.sDice;
    EXPECT_NE(r.sErrores.find(o.sDice), std::string::npos) << r.sErrores;
    EXPECT_EQ(Archivo("filas.csv"), sFilas);
  }
  // The manifest is what a resume compares with. Without it even the same experiment is refused,
  // because the rows alone cannot show which settings made them.
  std::filesystem::remove(Ruta("filas.csv.manifest"));
  const Proceso r =
      Correr({"--seed", "1", "--vary", "iTotalOrg=5,6", "--output", "filas.csv", "--resume"});
  EXPECT_EQ(r.iEstado, 2);
  EXPECT_NE(r.sErrores.find("has no manifest"), std::string::npos) << r.sErrores;
}

TEST_F(Experimento, ProgresoEnTerminalNoEnTubo) {
  // On a pipe: nothing unless asked for, then plain lines.
  const std::vector<std::string> a = {"--seed",        "1",        "--vary",
                                      "iTotalOrg=5:8", "--output", "filas.csv"};
  EXPECT_EQ(Correr(a).sErrores, "");
  auto b = a;
  b.push_back("--progress");
  EXPECT_NE(Correr(b).sErrores.find("quimeral: runs 4/4 (100.0%), points 4/4"), std::string::npos);
  // Under a target the total is known after the pilots: the end is 100 %;
  // a sweep shows the same line, without points.
  for (const std::vector<std::string>& d :
       {std::vector<std::string>{"--seed", "1", "--vary", "iTotalOrg=10,40", "--replicates", "300",
                                 "--until-ci", "1.6", "--progress"},
        {"--seed", "1", "--replicates", "7", "--progress"}}) {
    const std::string sErrores = Correr(d).sErrores;
    // Progress is printed many times, so the last line is taken. The text searched for is 15
    // characters long; from "quimeral: runs 7/7 (100.0%)" the cut gives "7/7", whose two halves
    // must agree.
    const std::size_t i = sErrores.rfind("quimeral: runs ");
    ASSERT_NE(i, std::string::npos) << sErrores;
    const std::string sUltima = sErrores.substr(i, sErrores.find('\n', i) - i);
    const std::string sRuns = sUltima.substr(15, sUltima.find(' ', 15) - 15);  // "N/M"
    EXPECT_EQ(sRuns.substr(0, sRuns.find('/')), sRuns.substr(sRuns.find('/') + 1)) << sUltima;
    EXPECT_NE(sUltima.find("(100.0%)"), std::string::npos) << sUltima;
    // The third argument is --vary in the experiment and --replicates in the sweep, so it tells
    // which of the two lines should speak of points.
    EXPECT_EQ(sUltima.find("points") != std::string::npos, d[2] == "--vary") << sUltima;
  }
  // On a terminal: one line rewritten in place, then a line end.
  std::vector<std::string> c = {QUIMERAL_BIN};
  c.insert(c.end(), a.begin(), a.end());
  // The last argument is the rows file. It is made absolute because the child of forkpty starts in
  // the test's working folder, and this must happen before the world is added behind it.
  c.back() = Ruta("filas.csv");
  c.push_back(kMundo);
  std::vector<char*> v = Argv(c);
  int iMaestro = -1;
  // The child gets a new terminal as its input, output and errors, and the parent holds the other
  // end. The argument pointers were made before the fork, so the child has nothing to do but exec.
  const pid_t iHijo = forkpty(&iMaestro, nullptr, nullptr, nullptr);
  ASSERT_GE(iHijo, 0);
  if (iHijo == 0) {
    // execv returns only if it fails. _exit then leaves at once, without running the copied test
    // program's exit handlers, and 127 makes the status check below fail.
    execv(v[0], v.data());
    _exit(127);
  }
  std::string sTerminal;
  char t[4096];
  // Reads until nothing more comes. On Linux the read fails, rather than returning 0, once the
  // child's end is closed, and both stop the loop. Reading comes before waitpid because a child
  // blocked on a full terminal would not exit.
  for (ssize_t n; (n = read(iMaestro, t, sizeof t)) > 0;)
    sTerminal.append(t, static_cast<std::size_t>(n));
  int iEstado = 0;
  waitpid(iHijo, &iEstado, 0);
  close(iMaestro);
  EXPECT_TRUE(WIFEXITED(iEstado) && WEXITSTATUS(iEstado) == 0);
  EXPECT_NE(sTerminal.find("\rruns 4/4 (100.0%), points 4/4"), std::string::npos) << sTerminal;
  EXPECT_TRUE(sTerminal.ends_with("\r\n")) << sTerminal;  // the terminal turns \n into \r\n
}

TEST_F(Experimento, MalUsoEstado2) {
  // Each case pairs arguments with a piece of the message they must give. Some sit at a limit: 39
  // replicates where 40 are the least, a sample of 4 from a range of 3 integers, a share target
  // above 1. Others join options that exclude each other, or send two CSVs to standard output.
  const struct {
    std::vector<std::string> a;
    const char* sDice;
  } kCasos[] = {
      {{"--vary", "iNada=1"}, "'iNada'"},
      {{"--vary", "iXmax=1:5:0"}, "the step cannot be 0"},
      {{"--vary", "iXmax=1,2", "--vary", "iXmax=3"}, "varied already"},
      {{"--vary", "iXmax=1,2", "--design", "d.csv"}, "exclude each other"},
      {{"--vary", "iXmax=1,2", "--sample", "2"}, "MIN:MAX"},
      {{"--vary", "iXmax=1:3", "--sample", "4"}, "3 integers"},
      {{"--vary", "iXmax=1,2", "--design-seed", "3"}, "--sample"},
      {{"--vary", "iXmax=0:2000000"}, "--sample"},
      {{"--vary", "iXmax=1,2", "--resume"}, "--output"},
      {{"--vary", "iXmax=1,2", "--aggregate", "a.csv", "--shard", "0/2"}, "--aggregate-rows"},
      {{"--vary", "iXmax=1,2", "--fates", "f.csv"}, "--fates"},
      {{"--vary", "iXmax=1,2", "--replicates", "0"}, "from 1 to 4294967296"},
      {{"--vary", "iXmax=1,2", "--until-ci", "5"}, "--replicates"},
      {{"--vary", "iXmax=1,2", "--until-ci", "0", "--replicates", "9"}, "--until-ci 0: "},
      {{"--vary", "iXmax=1,2", "--until-ci", "0x10", "--replicates", "9"}, "'0x10'"},
      {{"--vary", "iXmax=1,2", "--until-ci", "", "--replicates", "9"}, "decimal"},
      {{"--vary", "iTotlOrg=1,2"}, "did you mean iTotalOrg?"},
      {{"--vary", "iXmax=100:10", "--sample", "3"}, "iXmax=10:100"},
      {{"--vary", "iXmax=10:100", "--sample", "0"}, "from 1 to 1000000"},
      {{"--vary", "iXmax=1,2", "--until-ci", "5", "--replicates", "40", "--output", "x",
        "--resume"},
       "--resume"},
      {{"--vary", "iXmax=1,2", "--until-ci-share", "0.1", "--replicates", "39"}, "of 40 or more"},
      {{"--vary", "iXmax=1,2", "--progress", "--no-progress"}, "exclude each other"},
      {{"--vary", "iXmax=1,2", "--overwrite"}, "--output FILE"},
      {{"--vary", "iXmax=1,2", "--output", "x", "--overwrite", "--resume"}, "exclude each other"},
      {{"--vary", "iXmax=1,2", "--until-ci-share", "1.5", "--replicates", "9"}, "up to 1"},
      {{"--aggregate-rows", "x.csv", "--until-ci", "2"}, "--replicates K"},
      // Numbers are decimal, and an empty value is no value.
      {{"--vary", "iXmax=1,2", "--replicates", "9", "--until-ci", ""},
       "'' is not a decimal number"},
      {{"--vary", "iXmax=1,2", "--replicates", "9", "--until-ci", "0x10"},
       "'0x10' is not a decimal number"},
      {{"--output", "x.csv"}, "only works with --vary"},
      // Standard output holds one CSV: the rows, or one file when they go elsewhere.
      {{"--vary", "iXmax=1,2", "--aggregate", "-"},
       "--aggregate -: standard output carries the experiment's rows"},
      {{"--vary", "iXmax=1,2", "--summary", "-"},
       "--summary -: standard output carries the experiment's rows"},
      {{"--vary", "iXmax=1,2", "--output", "-", "--curves", "-"},
       "--curves -: standard output carries the experiment's rows"},
      {{"--vary", "iXmax=1,2", "--output", "f.csv", "--plot", "-", "--aggregate", "-"},
       "--plot -: standard output is --aggregate's already"},
      {{"--design", "no-hay.csv"}, "no-hay.csv"},
      // No design: a file with no line end, a folder.
      {{"--design", "/dev/zero"}, "--design /dev/zero: line 1: over 65536 bytes"},
      {{"--design", QUIMERAL_EJEMPLOS}, "is a folder"},
      {{"--aggregate-rows", "x.csv", "--vary", "iXmax=1"}, "--aggregate-rows"},
      {{"--vary", "iXmax=1,2", "--log-x"}, "--log-x needs --plot"},
      {{"--vary", "iXmax=0,20", "--log-x", "--plot", "p.svg"}, "iXmax = 0"},
      {{"--vary", "iXmax=1,2", "--vary", "iYmax=1,2", "--log-x", "--plot", "p.svg"}, "two keys"},
      {{"--log-x"}, "only works with --vary"},
  };
  for (const auto& c : kCasos) {
    const Proceso r = Correr(c.a);
    EXPECT_EQ(r.iEstado, 2) << c.a[0] << " " << c.a[1];
    EXPECT_NE(r.sErrores.find(c.sDice), std::string::npos) << r.sErrores;
    // A refused command prints no row and no header, so a reader of standard output cannot mistake
    // it for an empty experiment.
    EXPECT_EQ(r.sSalida, "");
  }
}

}  // namespace
}  // namespace quimeral::e2e
