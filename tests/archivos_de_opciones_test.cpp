// The table of file options is the one list the checks read: every option
// --help shows with a FILE is in it, each reads its own option's value, and
// only the experiment's rows are locked across processes.
#include "lab/archivos_de_opciones.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lab/opciones.h"

namespace quimeral::lab {
namespace {

Opciones Leidas(std::vector<const char*> a) {
  a.insert(a.begin(), "quimeral");
  Opciones o;
  // Refused combinations are beside the point: the values are read first.
  static_cast<void>(Analizar(static_cast<int>(a.size()), a.data(), o));
  return o;
}

TEST(OpcionesDeArchivo, CadaOpcionDeArchivoEstaUnaVezYLeeSuValor) {
  std::set<std::string> oDeLaAyuda;
  std::istringstream oAyuda(Leidas({"--help"}).sRespuesta);
  for (std::string s; std::getline(oAyuda, s);) {
    if (!s.starts_with("  --")) continue;
    const std::size_t i = s.find(' ', 2);
    if (s.compare(i, 6, " FILE ") == 0) oDeLaAyuda.insert(s.substr(2, i - 2));
  }
  std::set<std::string> oDeLaTabla;
  for (const OpcionDeArchivo& c : OpcionesDeArchivo()) {
    EXPECT_TRUE(oDeLaTabla.insert(c.sOpcion).second) << c.sOpcion << " twice";
    EXPECT_EQ(c.Valor(Leidas({c.sOpcion, "x-y.csv"})), "x-y.csv") << c.sOpcion;
    for (const OpcionDeArchivo& d : OpcionesDeArchivo()) {
      if (d.sOpcion != c.sOpcion) {
        EXPECT_EQ(d.Valor(Leidas({c.sOpcion, "x-y.csv"})), "") << d.sOpcion;
      }
    }
    EXPECT_EQ(c.eUso == Uso::kFilas, std::string(c.sOpcion) == "--output") << c.sOpcion;
  }
  EXPECT_GE(oDeLaAyuda.size(), 12U) << "the FILE options of --help were not found";
  EXPECT_EQ(oDeLaTabla, oDeLaAyuda);
}

// The files a run reads: the settings file it would read, named or not, and
// each read option's file, whichever way the option is written.
TEST(OpcionesDeArchivo, LasEntradasDeUnaCorrida) {
  const struct {
    std::vector<const char*> a;
    const char* sLista;
  } kCasos[] = {
      {{}, "Quimeral.ini\n"},
      {{"--replicates", "3", "v.ini"}, "v.ini\n"},
      {{"--design=d.csv", "--output", "o.csv", "--aggregate", "a.csv"}, "Quimeral.ini\nd.csv\n"},
      {{"--design", "d e.csv", "v.ini"}, "v.ini\nd e.csv\n"},
      // Merged rows are read without any settings file; standard input is
      // no file.
      {{"--aggregate-rows", "r.csv", "--aggregate", "a.csv"}, "r.csv\n"},
      {{"--sobol", "2", "--vary", "iTotalOrg=1:9", "--sensitivity-rows", "-"}, ""},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.sLista);
    std::string sLista = "antes";
    const Resultado r = ListaDeEntradas(Leidas(c.a), sLista);
    EXPECT_TRUE(r.Bien());
    EXPECT_EQ(sLista, c.sLista);
  }
  std::string sLista;
  const Resultado r = ListaDeEntradas(Leidas({"--design", "d\n.csv"}), sLista);
  EXPECT_EQ(r.eEstado, Estado::kRechazado);
  ASSERT_FALSE(r.sMotivos.empty());
  EXPECT_NE(r.sMotivos[0].find("--design"), std::string::npos) << r.sMotivos[0];
}

}  // namespace
}  // namespace quimeral::lab
