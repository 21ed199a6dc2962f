// --aggregate-rows on rows that are not what merged shards give: each is
// refused with status 2, naming what is wrong, and leaves no output behind
// (the old file as it was); rows it can read as they were meant (Windows
// line ends) give the aggregate, and a cut last row is dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

const std::string kMundo = QUIMERAL_EJEMPLOS "/Quimeral.ini";

class AgregarFilas : public testing::Test {
 protected:
  void SetUp() override {
    Ejecucion e;
    e.oDirectorio = d.Ruta();
    e.oArgumentos = {"--seed", "5", "--vary", "iTotalOrg=4,9", "--replicates", "3", kMundo};
    const Proceso r = e2e::Correr(e);
    ASSERT_EQ(r.iEstado, 0) << r.sErrores;
    sFilas = r.sSalida;
    sAgregado = Agregar(sFilas, {}).sSalida;
    ASSERT_EQ(sAgregado.find("point,iTotalOrg,status,runs,"), 0U) << sAgregado;
  }
  Proceso Agregar(const std::string& sTexto, std::vector<std::string> a) {
    Ejecucion e;
    e.oDirectorio = d.Ruta();
    e.oArgumentos = {"--aggregate-rows", d.Escribir("filas.csv", sTexto)};
    e.oArgumentos.insert(e.oArgumentos.end(), a.begin(), a.end());
    e.iPlazoSegundos = 20;
    return e2e::Correr(e);
  }

  DirectorioTemporal d;
  std::string sFilas, sAgregado;
};

// Line i (from 0) of s, without its end.
std::string Linea(const std::string& s, std::size_t i) {
  std::size_t a = 0;
  for (std::size_t k = 0; k < i; ++k) a = s.find('\n', a) + 1;
  return s.substr(a, s.find('\n', a) - a);
}

TEST_F(AgregarFilas, RechazadasSinDejarNada) {
  const std::string sCabecera = Linea(sFilas, 0) + "\n";
  const struct {
    const char* sCaso;
    std::string sTexto;
    const char* sDice;
  } kCasos[] = {
      // Point 0's rows again after point 1's: rows of two merges glued.
      {"desordenadas", sFilas + Linea(sFilas, 1) + "\n", "line 8: the points are out of order"},
      {"semilla repetida", sCabecera + Linea(sFilas, 1) + "\n" + Linea(sFilas, 1) + "\n",
       "point 0 has seed 5 twice"},
      {"clave desconocida",
       "point,iNada,seed,status,assembled,immortal,ends_after,steady_from,"
       "longest_life\n0,4,5,refused,,,,,\n",
       "line 1: no key 'iNada'"},
      {"clave repetida",
       "point,iXmax,iXmax,seed,status,assembled,immortal,ends_after,"
       "steady_from,longest_life\n0,4,4,5,refused,,,,,\n",
       "line 1: the key 'iXmax' is repeated"},
      {"sin cabecera", "", "line 1: no header"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.sCaso);
    Proceso r = Agregar(c.sTexto, {});
    EXPECT_EQ(r.iEstado, 2);
    EXPECT_EQ(r.sSalida, "");
    EXPECT_NE(r.sErrores.find(c.sDice), std::string::npos) << r.sErrores;
    d.Escribir("agg.csv", "antes\n");
    r = Agregar(c.sTexto, {"--aggregate", (d.Ruta() / "agg.csv").string()});
    EXPECT_EQ(r.iEstado, 2);
    EXPECT_EQ(LeerArchivo(d.Ruta() / "agg.csv"), "antes\n");
    std::filesystem::remove(d.Ruta() / "agg.csv");
    r = Agregar(c.sTexto, {"--aggregate", (d.Ruta() / "agg.csv").string()});
    EXPECT_EQ(r.iEstado, 2);
    EXPECT_FALSE(std::filesystem::exists(d.Ruta() / "agg.csv"));
  }
}

// An --until-ci run writes every point's pilot before the rest: its rows
// are refused out of order naming the sort that mends them, and once
// sorted (stably, by point) they aggregate as the run itself did.
TEST_F(AgregarFilas, FilasDeHastaIcSeOrdenanPorPunto) {
  const std::vector<std::string> oObjetivo = {"--until-ci", "1", "--replicates", "40"};
  Ejecucion e;
  e.oDirectorio = d.Ruta();
  e.oArgumentos = {"--seed", "5", "--vary", "iTotalOrg=4,9", "--aggregate", "agg.csv", kMundo};
  e.oArgumentos.insert(e.oArgumentos.end(), oObjetivo.begin(), oObjetivo.end());
  const Proceso oCorrida = e2e::Correr(e);
  ASSERT_EQ(oCorrida.iEstado, 0) << oCorrida.sErrores;
  Proceso r = Agregar(oCorrida.sSalida, oObjetivo);
  EXPECT_EQ(r.iEstado, 2);
  EXPECT_NE(r.sErrores.find("as --until-ci writes its rows (every point's pilot first, then "
                            "the rest): group them by point first, with sort -t, -k1,1n -s"),
            std::string::npos)
      << r.sErrores;
  std::vector<std::string> oLineas = Lineas(oCorrida.sSalida);
  std::stable_sort(oLineas.begin() + 1, oLineas.end(),
                   [](const auto& a, const auto& b) { return std::stoull(a) < std::stoull(b); });
  std::string sOrdenadas;
  for (const std::string& s : oLineas) sOrdenadas += s + "\n";
  r = Agregar(sOrdenadas, oObjetivo);
  EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_EQ(r.sSalida, LeerArchivo(d.Ruta() / "agg.csv"));
  // Without a target the same rows could be shards joined out of order.
  r = Agregar(oCorrida.sSalida, {});
  EXPECT_EQ(r.iEstado, 2);
  EXPECT_NE(r.sErrores.find("join the shards in order, or group the rows by point with "
                            "sort -t, -k1,1n -s"),
            std::string::npos)
      << r.sErrores;
}

TEST_F(AgregarFilas, FilasLegiblesComoEran) {
  // A last row cut by a kill: dropped, and said so; its point is then a
  // seed short, and no aggregate of it is made.
  Proceso r = Agregar(sFilas.substr(0, sFilas.size() - 4), {});
  EXPECT_EQ(r.iEstado, 2);
  EXPECT_EQ(r.sSalida, "");
  EXPECT_NE(r.sErrores.find("its last line, cut short (no line end), is dropped"),
            std::string::npos)
      << r.sErrores;
  EXPECT_NE(r.sErrores.find("point 1 lacks seed 7"), std::string::npos) << r.sErrores;
  // Windows line ends.
  std::string sCrlf;
  for (const char c : sFilas) sCrlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  r = Agregar(sCrlf, {});
  EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_EQ(r.sSalida, sAgregado);
}

// A file with no line end at all (here /dev/zero) is no rows file: refused
// at once, not read into memory without end.
TEST_F(AgregarFilas, SinFinDeLineaRechazadoEnSeguida) {
  Ejecucion e;
  e.oDirectorio = d.Ruta();
  e.oArgumentos = {"--aggregate-rows", "/dev/zero"};
  e.iPlazoSegundos = 20;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  e.oTopeMemoria = std::uint64_t{1} << 30;  // the sanitizers reserve more than that
#endif
  const Proceso r = e2e::Correr(e);
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.iEstado, 2);
  EXPECT_NE(r.sErrores.find("line 1: over 65536 bytes"), std::string::npos) << r.sErrores;
}

}  // namespace
}  // namespace quimeral::e2e
