// An experiment's refusals and warnings in the reader's language: the same
// failing commands under no locale and under a Spanish one, each line whole
// in one language and absent in the other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

namespace fs = std::filesystem;

// Nine columns, so each row written below it needs eight commas: "0,4,5,refused,,,,," has four
// values and five empty fields.
constexpr char kCabecera[] =
    "point,iTotalOrg,seed,status,assembled,immortal,ends_after,steady_from,longest_life\n";

struct Caso {
  const char* sNombre;
  std::vector<std::string> oArgumentos;  // run beside E.ini, d.csv, f.csv and g.csv
  // The same in both languages: 2 when the whole command is refused, 0 when the lab only warns or
  // when one point of the experiment is refused.
  int iEstado;
  const char* sIngles;
  const char* sEspanol;
};

const Caso kCasos[] = {
    {"clave parecida",
     {"--vary", "iTotalOrgx=1:3", "E.ini"},
     2,
     "quimeral: --vary iTotalOrgx=1:3: no key 'iTotalOrgx'; did you mean iTotalOrg?\n",
     "quimeral: --vary iTotalOrgx=1:3: la clave 'iTotalOrgx' no existe; quiza quiso decir "
     "iTotalOrg\n"},
    // The counts take each language's singular.
    {"fila corta del diseno",
     {"--design", "d.csv", "--print-design", "E.ini"},
     2,
     "quimeral: --design d.csv: line 2: 1 value; the header has 2 keys\n",
     "quimeral: --design d.csv: linea 2: 1 valor; la cabecera tiene 2 claves\n"},
    {"semilla que falta",
     {"--aggregate-rows", "f.csv"},
     2,
     "quimeral: f.csv: point 1 lacks seed 6 (its seeds are 5 to 6, those of the rows' first "
     "point, point 0)\n",
     "quimeral: f.csv: al punto 1 le falta la semilla 6 (sus semillas son 5 a 6, las del primer "
     "punto de las filas, el 0)\n"},
    {"linea cortada",
     {"--aggregate-rows", "g.csv"},
     0,
     "quimeral: --aggregate-rows g.csv: its last line, cut short (no line end), is dropped: "
     "0,4,6,refused,,,,,\n",
     "quimeral: --aggregate-rows g.csv: se descarta su ultima linea, cortada (sin fin de linea): "
     "0,4,6,refused,,,,,\n"},
    // The point's name and the rule's reason, both translated.
    {"punto rechazado",
     {"--seed", "1", "--vary", "iTotalEsp=0", "E.ini"},
     0,
     "quimeral: point 0 (iTotalEsp=0) refused: iTotalEsp = 0, must not be 0 when iTotalOrg = 20 "
     "is not 0\n",
     "quimeral: punto 0 (iTotalEsp=0) rechazado: iTotalEsp = 0, debe ser distinto de 0 con "
     "iTotalOrg = 20 distinto de 0\n"},
};

TEST(IdiomaDeLosExperimentos, CadaMensajeEnElIdiomaDelLector) {
  DirectorioTemporal d;
  d.Escribir("E.ini", LeerArchivo(fs::path(QUIMERAL_EJEMPLOS) / "Quimeral.ini"));
  d.Escribir("d.csv", "iXmax,iYmax\n1\n");
  // Point 0 has seeds 5 and 6 and point 1 only seed 5, which makes seed 6 of point 1 the missing
  // one.
  d.Escribir("f.csv", std::string(kCabecera) + "0,4,5,refused,,,,,\n0,4,6,refused,,,,,\n" +
                          "1,9,5,refused,,,,,\n");
  // The last row lacks its line end on purpose: that alone marks it as cut short, though its nine
  // fields are complete.
  d.Escribir("g.csv", std::string(kCabecera) + "0,4,5,refused,,,,,\n0,4,6,refused,,,,,");
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.sNombre);
    for (const bool bEspanol : {false, true}) {
      Ejecucion e;
      e.oDirectorio = d.Ruta();
      e.oArgumentos = c.oArgumentos;
      // Without this the run keeps the default environment of Ejecucion, which is the case that
      // must speak English.
      if (bEspanol) e.oEntorno = kEnEspanol;
      const Proceso r = Correr(e);
      // A run that timed out has no status or text worth comparing, so the test ends here and the
      // cases after it are not tried.
      ASSERT_FALSE(r.bVencido);
      EXPECT_EQ(r.iEstado, c.iEstado) << r.sErrores;
      const std::string sEsperado = bEspanol ? c.sEspanol : c.sIngles;
      const std::string sOtro = bEspanol ? c.sIngles : c.sEspanol;
      EXPECT_NE(r.sErrores.find(sEsperado), std::string::npos) << bEspanol << ": " << r.sErrores;
      // Finding the expected line is not enough: a message printed in both languages would pass
      // that check and fails this one.
      EXPECT_EQ(r.sErrores.find(sOtro), std::string::npos) << bEspanol << ": " << r.sErrores;
    }
  }
}

}  // namespace
}  // namespace quimeral::e2e
