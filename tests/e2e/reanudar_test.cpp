// --resume as a user meets it: the rows file is the record, and every other
// file a resumed experiment writes comes from it and from the manifest,
// never from what those files held before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "archivos/sumas.h"
#include "e2e/ejecucion.h"

extern char** environ;

namespace quimeral::e2e {
namespace {

const std::string kMundo = QUIMERAL_EJEMPLOS "/Quimeral.ini";

// The first iLineas lines of s.
std::string Primeras(const std::string& s, std::size_t iLineas) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < iLineas && i != std::string::npos; ++k) {
    i = s.find('\n', i);
    if (i != std::string::npos) ++i;
  }
  return i == std::string::npos ? s : s.substr(0, i);
}

class Reanudar : public testing::Test {
 protected:
  Proceso Correr(std::vector<std::string> a) {
    for (std::string& s : a) {
      if (s.ends_with(".csv") || s.ends_with(".json") || s.ends_with(".svg")) s = Ruta(s);
    }
    a.push_back(kMundo);
    Ejecucion e;
    e.oDirectorio = d.Ruta();
    e.oArgumentos = std::move(a);
    e.oPrimerSegundo.reset();
    return e2e::Correr(e);
  }
  std::string Ruta(const std::string& s) const { return (d.Ruta() / s).string(); }
  std::string Archivo(const std::string& s) const { return LeerArchivo(d.Ruta() / s); }
  void Poner(const std::string& s, const std::string& sTexto) const { d.Escribir(s, sTexto); }

  DirectorioTemporal d;
};

std::vector<std::string> Con(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<std::string> kDos = {"--seed",       "1",   "--vary",   "iTotalOrg=10,20",
                                       "--replicates", "100", "--output", "rows.csv",
                                       "--no-progress"};

// Cut anywhere, the rows file alone resumes to the uninterrupted one: inside
// the first point too, and on the line of the header.
// A shard's too, whose runs start inside a point.
TEST_F(Reanudar, FilasCortadasEnCualquierPuntoVuelvenEnteras) {
  for (const std::vector<std::string>& a :
       {kDos, Con(kDos, {"--shard", "0/3"}), Con(kDos, {"--shard", "1/3"})}) {
    SCOPED_TRACE(a.back());
    ASSERT_EQ(Correr(a).iEstado, 0);
    const std::string sEntero = Archivo("rows.csv");
    for (const std::size_t iLineas : {1, 2, 51, 101, 102, 150}) {
      SCOPED_TRACE(iLineas);
      Poner("rows.csv", Primeras(sEntero, iLineas));
      const Proceso r = Correr(Con(a, {"--resume"}));
      ASSERT_EQ(r.iEstado, 0) << r.sErrores;
      EXPECT_EQ(Archivo("rows.csv"), sEntero);
    }
  }
}

// Line iLinea (from 1) of s replaced by sNueva.
std::string Cambiar(const std::string& s, std::size_t iLinea, const std::string& sNueva) {
  const std::string sAntes = Primeras(s, iLinea - 1);
  const std::size_t iFin = s.find('\n', sAntes.size());
  return sAntes + sNueva + s.substr(iFin);
}

// An experiment of 8,000 worlds on one thread, its rows to sFilas: long
// enough to be caught while it holds its rows.
std::vector<std::string> LargaEnUnHilo(const std::string& sFilas) {
  return {"--seed",       "21",
          "--vary",       "iTotalOrg=20000,30000",
          "--set",        "iTotalMat=200000",
          "--set",        "iTotalAmb=200",
          "--replicates", "4000",
          "-j",           "1",
          "--output",     sFilas,
          "--no-progress"};
}

// The status of a child that was asked to stop, once it has ended: none
// (and the child killed) when it still runs 60 s after the signal.
std::optional<int> EstadoAlAcabar(pid_t iHijo) {
  int iEstado = 0;
  for (int i = 0; i < 6000 && waitpid(iHijo, &iEstado, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (kill(iHijo, 0) == 0 && waitpid(iHijo, &iEstado, WNOHANG) == 0) {
    kill(iHijo, SIGKILL);
    waitpid(iHijo, &iEstado, 0);
    return std::nullopt;
  }
  return iEstado;
}

// The sums of rows written in one write, as the writer keeps them.
std::string SumaDe(const std::string& sFilas) {
  char c[64];
  std::snprintf(c, sizeof c, "%llu %016llx\n", static_cast<unsigned long long>(sFilas.size()),
                static_cast<unsigned long long>(Huella(sFilas)));
  return c;
}

// The row of a run made with the fields after the seed emptied, as a run
// that did not fit in memory writes it.
std::string SinMemoria(const std::string& sFila) {
  std::size_t i = 0;
  for (int k = 0; k < 3; ++k) i = sFila.find(',', i) + 1;  // point,KEY,seed,
  return sFila.substr(0, i) + "memory,,,,,";
}

const std::vector<std::string> kTres = {"--vary",   "iTotalOrg=10,20,30", "--replicates", "20",
                                        "--output", "rows.csv",           "--no-progress"};
const std::vector<std::string> kArchivos = {"--aggregate", "agg.csv",   "--curves",
                                            "cur.csv",     "--summary", "s.json"};

// Another experiment's aggregate and curves in place (same keys, other
// seeds): the resumed files are this experiment's, and its summary counts
// every run of it, not only those of the process that resumed it.
TEST_F(Reanudar, LosDemasArchivosSalenDeLasFilas) {
  const std::vector<std::string> a = Con(Con({"--seed", "1"}, kTres), kArchivos);
  ASSERT_EQ(Correr(a).iEstado, 0);
  const std::string sFilas = Archivo("rows.csv"), sManifiesto = Archivo("rows.csv.manifest");
  const std::string sSumas = Archivo("rows.csv.sums");
  const std::string sAgregado = Archivo("agg.csv"), sCurvas = Archivo("cur.csv");
  nlohmann::json oResumen = nlohmann::json::parse(Archivo("s.json"));
  oResumen.erase("seconds");
  for (const std::size_t iLineas : {1, 15, 30, 41, 61}) {
    SCOPED_TRACE(iLineas);
    ASSERT_EQ(Correr(Con(Con({"--seed", "2"}, kTres), kArchivos)).iEstado, 0);
    ASSERT_NE(Archivo("agg.csv"), sAgregado);
    Poner("rows.csv", Primeras(sFilas, iLineas));
    Poner("rows.csv.manifest", sManifiesto);
    Poner("rows.csv.sums", sSumas);
    const Proceso r = Correr(Con(a, {"--resume"}));
    ASSERT_EQ(r.iEstado, 0) << r.sErrores;
    EXPECT_EQ(Archivo("rows.csv"), sFilas);
    EXPECT_EQ(Archivo("agg.csv"), sAgregado);
    EXPECT_EQ(Archivo("cur.csv"), sCurvas);
    nlohmann::json j = nlohmann::json::parse(Archivo("s.json"));
    j.erase("seconds");
    EXPECT_EQ(j, oResumen);
  }
}

// What changes the curves is part of the manifest: a resume with another
// -n is another experiment, and leaves every file as it was.
TEST_F(Reanudar, OtroTopeEsOtroExperimento) {
  const std::vector<std::string> a = Con(Con({"--seed", "1", "-n", "30"}, kTres), kArchivos);
  ASSERT_EQ(Correr(a).iEstado, 0);
  Poner("rows.csv", Primeras(Archivo("rows.csv"), 30));
  const std::string sFilas = Archivo("rows.csv"), sCurvas = Archivo("cur.csv");
  for (std::vector<std::string> c : {Con(Con({"--seed", "1", "-n", "40"}, kTres), kArchivos),
                                     Con(Con({"--seed", "1"}, kTres), kArchivos)}) {
    const Proceso r = Correr(Con(c, {"--resume"}));
    EXPECT_EQ(r.iEstado, 2);
    EXPECT_NE(r.sErrores.find("'max_cycles 30' / 'max_cycles"), std::string::npos) << r.sErrores;
    EXPECT_EQ(Archivo("rows.csv"), sFilas);
    EXPECT_EQ(Archivo("cur.csv"), sCurvas);
  }
}

// Rows whose runs would come out otherwise now (a memory limit that was
// tighter then; summed as the writer summed them): the aggregate is that of
// the rows, as --aggregate-rows gives it, and curves, which must make those
// runs again, are refused, naming the run, leaving every other file as it
// was (or not there).
TEST_F(Reanudar, ElAgregadoEsElDeLasFilas) {
  ASSERT_EQ(Correr(Con({"--seed", "1"}, kTres)).iEstado, 0);
  const std::string sLinea5 =
      Primeras(Archivo("rows.csv"), 5).substr(Primeras(Archivo("rows.csv"), 4).size());
  const std::string sLinea25 =
      Primeras(Archivo("rows.csv"), 25).substr(Primeras(Archivo("rows.csv"), 24).size());
  ASSERT_NE(sLinea5.find(",ok,"), std::string::npos);
  std::string sCortadas = Primeras(Archivo("rows.csv"), 30);
  sCortadas = Cambiar(sCortadas, 5, SinMemoria(sLinea5.substr(0, sLinea5.size() - 1)));
  sCortadas = Cambiar(sCortadas, 25, SinMemoria(sLinea25.substr(0, sLinea25.size() - 1)));
  const std::string sManifiesto = Archivo("rows.csv.manifest");

  Poner("rows.csv", sCortadas);
  Poner("rows.csv.sums", SumaDe(sCortadas));
  Proceso r = Correr(Con(Con({"--seed", "1"}, kTres), {"--aggregate", "agg.csv", "--resume"}));
  ASSERT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_TRUE(Archivo("rows.csv").starts_with(sCortadas));
  Ejecucion e;
  e.oDirectorio = d.Ruta();
  e.oArgumentos = {"--aggregate-rows", Ruta("rows.csv")};
  const Proceso g = e2e::Correr(e);
  ASSERT_EQ(g.iEstado, 0) << g.sErrores;
  EXPECT_EQ(Archivo("agg.csv"), g.sSalida);
  EXPECT_NE(g.sSalida.find(",memory,19,"), std::string::npos) << g.sSalida;

  Poner("rows.csv", sCortadas);
  Poner("rows.csv.manifest", sManifiesto);
  Poner("rows.csv.sums", SumaDe(sCortadas));
  const std::string sAgregado = Archivo("agg.csv");
  r = Correr(Con(Con({"--seed", "1"}, kTres), Con(kArchivos, {"--resume"})));
  EXPECT_EQ(r.iEstado, 2);
  EXPECT_NE(r.sErrores.find("run 3 (point 0 (iTotalOrg=10), seed 4)"), std::string::npos)
      << r.sErrores;
  EXPECT_EQ(Archivo("agg.csv"), sAgregado);
  std::vector<std::string> oHay;
  for (const auto& a : std::filesystem::directory_iterator(d.Ruta())) {
    oHay.push_back(a.path().filename().string());
  }
  std::sort(oHay.begin(), oHay.end());
  EXPECT_EQ(oHay, (std::vector<std::string>{"agg.csv", "rows.csv", "rows.csv.manifest",
                                            "rows.csv.sums"}));
}

// Row i (from 1, the header being 0) of s with each field k made v.
std::string ConCampos(const std::string& s, std::size_t i,
                      const std::vector<std::pair<std::size_t, std::string>>& oCampos) {
  const std::string sAntes = Primeras(s, i);
  const std::string sFila = Primeras(s, i + 1).substr(sAntes.size());
  std::vector<std::string> c = Partir(sFila.substr(0, sFila.size() - 1), ',');
  for (const auto& [k, v] : oCampos) c.at(k) = v;
  std::string f;
  for (const std::string& x : c) f += (f.empty() ? "" : ",") + x;
  return Cambiar(s, i + 1, f);
}

// A figure edited in a row that a sum vouches for (a spreadsheet that saved
// the rows again is enough) is refused, naming its line and leaving every
// file as it was; so are columns of one's own added to every row. Rows past
// the last sum are made again, an edit among them with them, and that is
// said with its cost.
TEST_F(Reanudar, LasCifrasDeLasFilasSeComprueban) {
  const std::vector<std::string> a = Con(Con({"--seed", "1"}, kTres), {"--aggregate", "agg.csv"});
  ASSERT_EQ(Correr(a).iEstado, 0);
  const std::string sFilas = Archivo("rows.csv"), sSumas = Archivo("rows.csv.sums");
  const std::string sAgregado = Archivo("agg.csv");
  ASSERT_NE(Primeras(sFilas, 31).substr(Primeras(sFilas, 30).size()).find(",ok,"),
            std::string::npos);
  std::string sConColumna;
  for (const std::string& l : Lineas(sFilas)) sConColumna += l + ",mia\n";
  const struct {
    const char* sCaso;
    std::string sFilas;
    const char* sDice;
  } kCasos[] = {
      // point,iTotalOrg,seed,status,assembled,immortal,ends_after,steady_from,longest_life
      {"longest_life", ConCampos(sFilas, 30, {{8, "999"}}), "line 31: its figures are not"},
      {"ok hecho refused",
       ConCampos(sFilas, 30, {{3, "refused"}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}}),
       "line 31: its figures are not"},
      {"steady_from", ConCampos(sFilas, 30, {{7, "54294967296"}}), "line 31: its figures are not"},
      {"una columna propia", sConColumna, "line 1: not the header"},
      {"una columna propia, cabecera aparte",
       Primeras(sFilas, 1) + sConColumna.substr(sConColumna.find('\n') + 1), "line 2: not a"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.sCaso);
    Poner("rows.csv", c.sFilas);
    Poner("rows.csv.sums", sSumas);
    const Proceso r = Correr(Con(a, {"--resume"}));
    EXPECT_EQ(r.iEstado, 2);
    EXPECT_NE(r.sErrores.find(c.sDice), std::string::npos) << r.sErrores;
    EXPECT_EQ(Archivo("rows.csv"), c.sFilas);
    EXPECT_EQ(Archivo("rows.csv.sums"), sSumas);
    EXPECT_EQ(Archivo("agg.csv"), sAgregado);
  }
  // The sums of the first 20 rows only: the last 40 are made again, the
  // edited one among them.
  const std::string sVeinte = Primeras(sFilas, 21);
  for (const std::string& sSumasDadas : {SumaDe(sVeinte), std::string()}) {
    SCOPED_TRACE(sSumasDadas);
    Poner("rows.csv", ConCampos(sFilas, 30, {{8, "999"}}));
    // No sums at all: every row is made again.
    std::filesystem::remove(Ruta("rows.csv.sums"));
    if (!sSumasDadas.empty()) Poner("rows.csv.sums", sSumasDadas);
    const Proceso r = Correr(Con(a, {"--resume"}));
    ASSERT_EQ(r.iEstado, 0) << r.sErrores;
    EXPECT_EQ(Archivo("rows.csv"), sFilas);
    EXPECT_EQ(Archivo("agg.csv"), sAgregado);
    EXPECT_NE(r.sErrores.find(sSumasDadas.empty() ? "(60 runs)" : "(40 runs)"), std::string::npos)
        << r.sErrores;
  }
}

// What stands in the way of a resume is named: a manifest that is a
// folder, line ends turned into \r\n (a file passed through Windows).
TEST_F(Reanudar, LaCausaSeNombra) {
  ASSERT_EQ(Correr(kDos).iEstado, 0);
  const std::string sFilas = Primeras(Archivo("rows.csv"), 30);
  const std::string sManifiesto = Archivo("rows.csv.manifest");
  const auto Crlf = [](const std::string& s) {
    std::string o;
    for (const char c : s) o += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return o;
  };
  const struct {
    const char* sCaso;
    std::string sFilas, sManifiesto;  // an empty manifest: a folder in its place
    const char* sDice;
  } kCasos[] = {
      {"manifiesto carpeta", sFilas, "", "rows.csv.manifest): is a folder"},
      {"manifiesto CRLF", sFilas, Crlf(sManifiesto), "has CRLF line ends"},
      {"filas CRLF", Crlf(sFilas), sManifiesto, "line 1: ends in \\r\\n (CRLF)"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.sCaso);
    std::filesystem::remove_all(Ruta("rows.csv.manifest"));
    if (c.sManifiesto.empty()) {
      std::filesystem::create_directory(Ruta("rows.csv.manifest"));
    } else {
      Poner("rows.csv.manifest", c.sManifiesto);
    }
    Poner("rows.csv", c.sFilas);
    const Proceso r = Correr(Con(kDos, {"--resume"}));
    EXPECT_EQ(r.iEstado, 2);
    EXPECT_NE(r.sErrores.find(c.sDice), std::string::npos) << r.sErrores;
    EXPECT_EQ(Archivo("rows.csv"), c.sFilas);
  }
}

// Starts quimeral with a (its outputs to /dev/null) and gives its pid.
// sErrores: where its standard error goes.
pid_t Empezar(std::vector<std::string> a, const std::string& sErrores = "/dev/null",
              const std::string& sMundo = kMundo) {
  a.insert(a.begin(), QUIMERAL_BIN);
  a.push_back(sMundo);
  std::vector<char*> v;
  for (std::string& s : a) v.push_back(s.data());
  v.push_back(nullptr);
  posix_spawn_file_actions_t o;
  posix_spawn_file_actions_init(&o);
  posix_spawn_file_actions_addopen(&o, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&o, 2, sErrores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t iHijo = -1;
  const int e = posix_spawn(&iHijo, v[0], &o, nullptr, v.data(), environ);
  posix_spawn_file_actions_destroy(&o);
  return e == 0 ? iHijo : -1;
}

// Waits (60 s at most) until rows.csv holds iLineas lines.
void EsperarLineas(const std::filesystem::path& oFilas, long iLineas) {
  const auto Lineas = [&oFilas] {
    const std::string s = std::filesystem::exists(oFilas) ? LeerArchivo(oFilas) : std::string();
    return std::count(s.begin(), s.end(), '\n');
  };
  for (int i = 0; i < 6000 && Lineas() < iLineas; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The processes iPadre started (its files' writers).
std::vector<pid_t> Hijos(pid_t iPadre) {
  std::vector<pid_t> o;
  const std::filesystem::path oTareas = "/proc/" + std::to_string(iPadre) + "/task";
  for (const auto& t : std::filesystem::directory_iterator(oTareas)) {
    std::istringstream s(LeerArchivo(t.path() / "children"));
    for (pid_t p = 0; s >> p;) o.push_back(p);
  }
  return o;
}

// Waits (60 s at most) for every process of o, which are this one's
// children, and reaps them.
bool EsperarQueAcaben(std::vector<pid_t> o) {
  for (int i = 0; i < 6000 && !o.empty(); ++i) {
    std::erase_if(o, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) == p; });
    if (!o.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return o.empty();
}

// Two processes on one rows file: the second is refused, naming the first,
// and leaves the first's files alone. Once the first is killed (SIGKILL,
// it alone) its lock holds while its writers still write (here: stopped,
// so the wait for them runs out), then no one back; a finished run leaves
// no lock behind.
TEST_F(Reanudar, UnProcesoALaVezEnUnasFilas) {
  const std::vector<std::string> a =
      Con(LargaEnUnHilo(Ruta("rows.csv")), {"--aggregate", Ruta("agg.csv")});
  const pid_t iPrimero = Empezar(a);
  ASSERT_GT(iPrimero, 0);
  EsperarLineas(Ruta("rows.csv"), 3);  // it holds the lock from before its rows
  for (const bool bReanudar : {false, true}) {
    const Proceso r = Correr(bReanudar ? Con(a, {"--resume"}) : a);
    EXPECT_EQ(r.iEstado, 2) << r.sErrores;
    EXPECT_NE(r.sErrores.find("process " + std::to_string(iPrimero)), std::string::npos)
        << r.sErrores;
  }
  EXPECT_EQ(Archivo("agg.csv").find("point,"), 0U) << "the second run touched the first's files";
  // The writers, orphaned, come to this process: their group, which this
  // process is not in, then has a parent in the session, so the system
  // does not wake them (as it wakes a stopped orphaned group).
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const std::vector<pid_t> oEscritores = Hijos(iPrimero);
  ASSERT_FALSE(oEscritores.empty());
  for (const pid_t p : oEscritores) kill(p, SIGSTOP);
  kill(iPrimero, SIGKILL);
  int iEstado = 0;
  ASSERT_EQ(waitpid(iPrimero, &iEstado, 0), iPrimero);
  ASSERT_TRUE(std::filesystem::exists(Ruta("rows.csv.lock")));

  const std::vector<std::string> b = {"--seed",        "21",           "--vary",
                                      "iTotalOrg=5,6", "--replicates", "3",
                                      "--output",      "rows.csv",     "--no-progress"};
  Proceso r = Correr(Con(a, {"--resume"}));
  EXPECT_EQ(r.iEstado, 2) << r.sErrores;
  EXPECT_NE(r.sErrores.find("the writers of process " + std::to_string(iPrimero)),
            std::string::npos)
      << r.sErrores;
  for (const pid_t p : oEscritores) kill(p, SIGCONT);
  ASSERT_TRUE(EsperarQueAcaben(oEscritores));
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  // The killed run's rows are unfinished: thrown away only when asked for.
  r = Correr(Con(b, {"--overwrite"}));
  ASSERT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_FALSE(std::filesystem::exists(Ruta("rows.csv.lock")));
  Poner("rows.csv", Primeras(Archivo("rows.csv"), 3));
  r = Correr(Con(b, {"--resume"}));
  EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_FALSE(std::filesystem::exists(Ruta("rows.csv.lock")));
}

// A link to the rows is the rows: while a run holds them, a second run by
// the link is refused, naming the first; once the first is killed, its
// unfinished rows are kept from a run by the link as from one by their own
// name, and a resume by the link goes on with them.
TEST_F(Reanudar, PorUnEnlaceLasMismasFilas) {
  std::filesystem::create_symlink("rows.csv", Ruta("enlace.csv"));
  const std::vector<std::string> a = LargaEnUnHilo(Ruta("rows.csv"));
  const std::vector<std::string> b = LargaEnUnHilo(Ruta("enlace.csv"));
  const pid_t iPrimero = Empezar(a);
  ASSERT_GT(iPrimero, 0);
  EsperarLineas(Ruta("rows.csv"), 3);
  Proceso r = Correr(b);
  EXPECT_EQ(r.iEstado, 2) << r.sErrores;
  EXPECT_NE(r.sErrores.find("process " + std::to_string(iPrimero)), std::string::npos)
      << r.sErrores;
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const std::vector<pid_t> oEscritores = Hijos(iPrimero);
  kill(iPrimero, SIGKILL);
  int iEstado = 0;
  ASSERT_EQ(waitpid(iPrimero, &iEstado, 0), iPrimero);
  ASSERT_TRUE(EsperarQueAcaben(oEscritores));
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  const std::string sFilas = Archivo("rows.csv");
  r = Correr(b);
  EXPECT_EQ(r.iEstado, 2) << r.sErrores;
  EXPECT_NE(r.sErrores.find("of an unfinished experiment"), std::string::npos) << r.sErrores;
  EXPECT_EQ(Archivo("rows.csv"), sFilas);
  EXPECT_TRUE(std::filesystem::is_symlink(Ruta("enlace.csv")));
  EXPECT_FALSE(std::filesystem::exists(Ruta("enlace.csv.manifest")));
}

// A resume's other files are made anew beside the real ones, through a
// link too: refused part way, it leaves the old aggregate as it was, and
// the link a link.
TEST_F(Reanudar, ArchivosNuevosPorUnEnlace) {
  const std::vector<std::string> a = Con(Con({"--seed", "1"}, kTres), {"--aggregate", "agg.csv"});
  ASSERT_EQ(Correr(a).iEstado, 0);
  std::filesystem::create_symlink("agg.csv", Ruta("enlace.csv"));
  const std::string sAgregado = Archivo("agg.csv");
  const std::string sLinea5 =
      Primeras(Archivo("rows.csv"), 5).substr(Primeras(Archivo("rows.csv"), 4).size());
  // A row that a run made again for its curve does not give, under sums
  // that vouch for it: the resume is refused part way.
  const std::string sCambiadas = Cambiar(Primeras(Archivo("rows.csv"), 30), 5,
                                         SinMemoria(sLinea5.substr(0, sLinea5.size() - 1)));
  Poner("rows.csv", sCambiadas);
  Poner("rows.csv.sums", SumaDe(sCambiadas));
  const Proceso r = Correr(Con(Con({"--seed", "1"}, kTres),
                               {"--aggregate", "enlace.csv", "--curves", "cur.csv", "--resume"}));
  EXPECT_EQ(r.iEstado, 2) << r.sErrores;
  EXPECT_EQ(Archivo("agg.csv"), sAgregado);
  EXPECT_TRUE(std::filesystem::is_symlink(Ruta("enlace.csv")));
}

// The one of the processes o that holds open a file whose path has sParte
// in it; -1 when none does.
pid_t QuienTiene(const std::vector<pid_t>& o, const std::string& sParte) {
  for (const pid_t p : o) {
    std::error_code e;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(p) + "/fd", e), fin;
         !e && it != fin; it.increment(e)) {
      std::error_code eEnlace;
      const std::filesystem::path oDestino = std::filesystem::read_symlink(it->path(), eEnlace);
      if (!eEnlace && oDestino.string().find(sParte) != std::string::npos) return p;
    }
  }
  return -1;
}

// A resume writes the aggregate anew beside the old one: when that file's
// writer is killed, the failure names the file asked for, not the new one
// beside it, and the old aggregate stays as it was.
TEST_F(Reanudar, EscritorMuertoNombraElArchivoPedido) {
  const std::vector<std::string> a = {"--seed",       "21",
                                      "--vary",       "iTotalOrg=20000:22000",
                                      "--set",        "iTotalMat=200000",
                                      "--set",        "iTotalAmb=200",
                                      "-j",           "1",
                                      "--output",     Ruta("rows.csv"),
                                      "--aggregate",  Ruta("agg.csv"),
                                      "--no-progress"};
  const pid_t iPrimero = Empezar(a);
  ASSERT_GT(iPrimero, 0);
  EsperarLineas(Ruta("rows.csv"), 3);
  kill(iPrimero, SIGTERM);
  ASSERT_TRUE(EsperarQueAcaben({iPrimero}));
  const std::string sAgregado = Archivo("agg.csv");
  ASSERT_EQ(sAgregado.find("point,"), 0U);

  const pid_t iReanudada = Empezar(Con(a, {"--resume"}), Ruta("errores.txt"));
  ASSERT_GT(iReanudada, 0);
  int iEstado = 0;
  pid_t iAcabada = 0;
  pid_t iEscritor = -1;
  // Unreaped, a process that ended still lists its children.
  for (int i = 0; i < 6000 && iEscritor < 0 && iAcabada == 0; ++i) {
    iAcabada = waitpid(iReanudada, &iEstado, WNOHANG);
    if (iAcabada == 0) iEscritor = QuienTiene(Hijos(iReanudada), "agg.csv.tmp-");
    if (iEscritor < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(iEscritor, 0) << "the resume ended, or never started the new aggregate's writer";
  kill(iEscritor, SIGKILL);
  for (int i = 0; i < 6000 && iAcabada == 0; ++i) {
    iAcabada = waitpid(iReanudada, &iEstado, WNOHANG);
    if (iAcabada == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (iAcabada == 0) {
    kill(iReanudada, SIGKILL);
    waitpid(iReanudada, &iEstado, 0);
    FAIL() << "still running 60 s after its writer was killed";
  }
  ASSERT_TRUE(WIFEXITED(iEstado));
  EXPECT_EQ(WEXITSTATUS(iEstado), 4);
  const std::string sErrores = Archivo("errores.txt");
  EXPECT_NE(sErrores.find("could not write " + Ruta("agg.csv") +
                          ": its writer process was killed by signal 9"),
            std::string::npos)
      << sErrores;
  EXPECT_EQ(sErrores.find(".tmp-"), std::string::npos) << sErrores;
  EXPECT_EQ(Archivo("agg.csv"), sAgregado);
}

// Asked to stop (SIGTERM, SIGINT), any experiment stops between two rows:
// 128 + the signal, a line that says so, and whole rows in run order.
TEST_F(Reanudar, DetenidoEntreDosFilas) {
  const std::vector<std::string> a = {"--seed",       "21",
                                      "--vary",       "iTotalOrg=20000:22000",
                                      "--set",        "iTotalMat=200000",
                                      "--set",        "iTotalAmb=200",
                                      "-j",           "2",
                                      "--output",     "rows.csv",
                                      "--aggregate",  "agg.csv",
                                      "--no-progress"};
  for (const auto& [iSenal, b] :
       {std::pair{SIGTERM, a}, std::pair{SIGINT, Con(a, {"--replicates", "3"})},
        std::pair{SIGTERM, Con(a, {"--replicates", "40", "--until-ci", "0.001"})}}) {
    SCOPED_TRACE(b.back());
    std::vector<std::string> c = b;
    for (std::string& s : c) {
      if (s.ends_with(".csv")) s = Ruta(s);
    }
    std::filesystem::remove(Ruta("rows.csv"));
    const pid_t iHijo = Empezar(c, Ruta("errores.txt"));
    ASSERT_GT(iHijo, 0);
    EsperarLineas(Ruta("rows.csv"), 3);
    kill(iHijo, iSenal);
    const std::optional<int> oEstado = EstadoAlAcabar(iHijo);
    ASSERT_TRUE(oEstado) << "still running 60 s after the signal";
    const int iEstado = *oEstado;
    ASSERT_TRUE(WIFEXITED(iEstado)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(iEstado), 128 + iSenal);
    EXPECT_NE(Archivo("errores.txt").find("stopped by SIG"), std::string::npos)
        << Archivo("errores.txt");
    const std::string sFilas = Archivo("rows.csv");
    ASSERT_TRUE(sFilas.ends_with("\n"));
    std::istringstream oFilas(sFilas);
    std::string sFila;
    std::getline(oFilas, sFila);  // the header
    std::size_t k = 0;
    for (; std::getline(oFilas, sFila); ++k) {
      EXPECT_EQ(std::count(sFila.begin(), sFila.end(), ','), 8) << sFila;
    }
    EXPECT_GT(k, 0U) << "no row before the stop";
    EXPECT_TRUE(Archivo("agg.csv").ends_with("\n"));
  }
}

// Tiny worlds are made and written in blocks of many runs: stopped in the
// middle of one, the rows are whole, in run order and the bytes one thread
// makes, and no aggregate row is out before every row it counts.
TEST_F(Reanudar, DetenidoEnMedioDeUnBloque) {
  const std::string sPequeno = QUIMERAL_EJEMPLOS "/pequeno.ini";
  const auto Pedido = [this](std::uint64_t iPuntos, const char* sHilos, const std::string& sDe) {
    return std::vector<std::string>{"--seed",       "1",
                                    "--vary",       "iTotalOrg=1:" + std::to_string(iPuntos),
                                    "--replicates", "10",
                                    "-j",           sHilos,
                                    "--output",     Ruta(sDe + "rows.csv"),
                                    "--aggregate",  Ruta(sDe + "agg.csv"),
                                    "--no-progress"};
  };
  const pid_t iHijo = Empezar(Pedido(1000000, "4", ""), Ruta("errores.txt"), sPequeno);
  ASSERT_GT(iHijo, 0);
  EsperarLineas(Ruta("rows.csv"), 2000);
  kill(iHijo, SIGTERM);
  const std::optional<int> oEstado = EstadoAlAcabar(iHijo);
  ASSERT_TRUE(oEstado) << "still running 60 s after the signal";
  const int iEstado = *oEstado;
  ASSERT_TRUE(WIFEXITED(iEstado));
  ASSERT_EQ(WEXITSTATUS(iEstado), 128 + SIGTERM) << Archivo("errores.txt");
  const std::string sFilas = Archivo("rows.csv");
  const std::string sAgregado = Archivo("agg.csv");
  const auto Lineas = [](const std::string& s) {
    return static_cast<std::uint64_t>(std::count(s.begin(), s.end(), '\n'));
  };
  const std::uint64_t iFilas = Lineas(sFilas) - 1;
  const std::uint64_t iAgregadas = Lineas(sAgregado) - 1;
  ASSERT_GE(iFilas, 1999U);
  // Every point whose rows are all in, and its aggregate row at most one behind.
  EXPECT_LE(iAgregadas, iFilas / 10);
  EXPECT_GE(iAgregadas + 1, iFilas / 10);

  const pid_t iUno = Empezar(Pedido(iFilas / 10 + 1, "1", "uno-"), "/dev/null", sPequeno);
  ASSERT_GT(iUno, 0);
  ASSERT_TRUE(EsperarQueAcaben({iUno}));
  EXPECT_EQ(sFilas, Primeras(Archivo("uno-rows.csv"), iFilas + 1));
  EXPECT_EQ(sAgregado, Primeras(Archivo("uno-agg.csv"), iAgregadas + 1));
}

}  // namespace
}  // namespace quimeral::e2e
