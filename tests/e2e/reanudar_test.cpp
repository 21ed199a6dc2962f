// --resume as a user meets it: the rows file is the record, and every other
// file a resumed experiment writes comes from it and from the manifest,
// never from what those files held before.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/ejecucion.h"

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
  Resultado Correr(std::vector<std::string> a) {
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

const std::vector<std::string> kDos = {"--seed", "1", "--vary", "iTotalOrg=10,20", "--replicates",
                                       "100",    "--output", "rows.csv", "--no-progress"};

// Cut anywhere, the rows file alone resumes to the uninterrupted one: inside
// the first point too, and on the line of the header.
TEST_F(Reanudar, FilasCortadasEnCualquierPuntoVuelvenEnteras) {
  ASSERT_EQ(Correr(kDos).iEstado, 0);
  const std::string sEntero = Archivo("rows.csv");
  for (const std::size_t iLineas : {1, 2, 51, 101, 102, 150}) {
    SCOPED_TRACE(iLineas);
    Poner("rows.csv", Primeras(sEntero, iLineas));
    const Resultado r = Correr(Con(kDos, {"--resume"}));
    ASSERT_EQ(r.iEstado, 0) << r.sErrores;
    EXPECT_EQ(Archivo("rows.csv"), sEntero);
  }
}

}  // namespace
}  // namespace quimeral::e2e
