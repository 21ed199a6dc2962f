// Bad settings, end to end: every validation rule refuses its world (status
// 2, one line on stderr naming the key, nothing of the world printed) while
// the world just inside its boundary runs; absurd counts fail for memory;
// odd files run with all-zero settings or report that they cannot be read.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

using Cambios = std::vector<std::pair<std::string, std::string>>;

// A small world whose every organism holds one material, so its runs end.
std::string Ajustes(const Cambios& oCambios) {
  std::map<std::string, std::string> oValores = {
      {"iXmin", "0"},        {"iYmin", "0"},        {"iXmax", "20"},       {"iYmax", "20"},
      {"iTotalAmb", "3"},    {"iTotalTip", "3"},    {"iTotalMat", "40"},   {"iTotalEsp", "2"},
      {"iTotalOrg", "4"},    {"iLongExprAmb", "8"}, {"iProbN", "40"},      {"iProbX", "25"},
      {"iProbY", "25"},      {"iProbP", "10"},      {"iLongExprTip", "6"}, {"iTipProbN", "50"},
      {"iTipProbX", "40"},   {"iTipProbP", "10"},   {"iTipMatEsp", "1"},   {"iMaxMatTip", "1"},
      {"iTolVivoMin", "-5"}, {"iTolVivoMax", "5"}};
  for (const auto& [sClave, sValor] : oCambios) oValores.at(sClave) = sValor;
  std::string sTexto;
  for (const auto& [sClave, sValor] : oValores) sTexto += sClave + " = " + sValor + ";\n";
  return sTexto;
}

Proceso CorrerCon(const std::string& sArchivo, std::size_t iTope = std::size_t{1} << 20) {
  DirectorioTemporal oDirectorio;
  oDirectorio.Escribir("Quimeral.ini", sArchivo);
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  e.iTope = iTope;
  return Correr(e);
}

// Refused before anything is built: only the banner on stdout, and one line
// on stderr that names the key.
void EsperarRechazo(const Proceso& r, int iEstado, const std::string& sClave) {
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.iSenal, 0);
  EXPECT_EQ(r.iEstado, iEstado);
  EXPECT_EQ(SinPresentacion(r.sSalida), "") << r.sSalida;
  EXPECT_NE(r.sErrores.find(sClave), std::string::npos) << r.sErrores;
  EXPECT_EQ(std::count(r.sErrores.begin(), r.sErrores.end(), '\n'), 1) << r.sErrores;
  EXPECT_TRUE(r.sErrores.ends_with('\n')) << r.sErrores;
}

struct Regla {
  const char* sNombre;
  const char* sClave;  // the key the refusal must name
  Cambios oRechazado;
  Cambios oAceptado;  // the boundary, just inside the rule
};

// Test listings show a row by its name.
void PrintTo(const Regla& o, std::ostream* pSalida) { *pSalida << o.sNombre; }

const Regla kReglas[] = {
    {"FueraDeRangoArriba", "iXmax", {{"iXmax", "2147483648"}}, {{"iXmax", "2147483647"}}},
    {"FueraDeRangoAbajo",
     "iTolVivoMin",
     {{"iTolVivoMin", "-2147483649"}},
     {{"iTolVivoMin", "-2147483648"}}},
    {"FueraDeRangoMuchasCifras",
     "iTotalOrg",
     {{"iTotalOrg", "99999999999999999999999"}},
     {{"iTotalOrg", "0000000000000000000004"}}},
    {"AnchoX", "iXmax", {{"iXmax", "1"}}, {{"iXmax", "2"}}},
    // The span wraps at 32 bits: reversed bounds are a wide world.
    {"AnchoXEnvuelto",
     "iXmax",
     {{"iXmin", "2147483647"}, {"iXmax", "-2147483648"}},
     {{"iXmin", "2147483647"}, {"iXmax", "-2147483647"}}},
    {"AnchoY", "iYmax", {{"iYmin", "7"}, {"iYmax", "8"}}, {{"iYmin", "7"}, {"iYmax", "9"}}},
    {"AnchoSinAmbientes", "iXmax", {{"iXmax", "1"}}, {{"iXmax", "1"}, {"iTotalAmb", "0"}}},
    {"LongExprAmb", "iLongExprAmb", {{"iLongExprAmb", "50"}}, {{"iLongExprAmb", "49"}}},
    {"LongExprAmbSinAmbientes",
     "iLongExprAmb",
     {{"iLongExprAmb", "-1"}},
     {{"iLongExprAmb", "-1"}, {"iTotalAmb", "0"}}},
    // Shares outside 0..100 that still add up to 100 at 32 bits are taken.
    {"SumaProb", "iProbN", {{"iProbN", "41"}}, {{"iProbN", "-60"}, {"iProbX", "125"}}},
    {"ProbP",
     "iProbP",
     {{"iProbN", "0"}, {"iProbX", "0"}, {"iProbY", "0"}, {"iProbP", "100"}},
     {{"iProbN", "1"}, {"iProbX", "0"}, {"iProbY", "0"}, {"iProbP", "99"}}},
    {"LongExprTip", "iLongExprTip", {{"iLongExprTip", "50"}}, {{"iLongExprTip", "49"}}},
    {"SumaTipProb", "iTipProbN", {{"iTipProbN", "49"}}, {{"iTipProbN", "51"}, {"iTipProbX", "39"}}},
    {"TipProbP",
     "iTipProbP",
     {{"iTipProbN", "0"}, {"iTipProbX", "0"}, {"iTipProbP", "100"}},
     {{"iTipProbN", "0"}, {"iTipProbX", "1"}, {"iTipProbP", "99"}}},
    {"MaterialesSinTipos",
     "iTotalTip",
     {{"iTotalTip", "0"}, {"iTotalEsp", "0"}, {"iTotalOrg", "0"}},
     {{"iTotalTip", "1"}, {"iTotalEsp", "0"}, {"iTotalOrg", "0"}}},
    {"MaterialesSinAnchoX",
     "iXmax",
     {{"iTotalAmb", "0"}, {"iXmin", "5"}, {"iXmax", "5"}},
     {{"iTotalAmb", "0"}, {"iXmin", "5"}, {"iXmax", "6"}}},
    {"MaterialesSinAnchoY",
     "iYmax",
     {{"iTotalAmb", "0"}, {"iYmin", "-3"}, {"iYmax", "-3"}},
     {{"iTotalAmb", "0"}, {"iYmin", "-3"}, {"iYmax", "-2"}}},
    {"Tolerancia",
     "iTolVivoMin",
     {{"iTolVivoMin", "5"}, {"iTolVivoMax", "5"}},
     {{"iTolVivoMin", "5"}, {"iTolVivoMax", "6"}}},
    {"ToleranciaSinEspecies",
     "iTolVivoMax",
     {{"iTolVivoMin", "6"}, {"iTolVivoMax", "5"}},
     {{"iTolVivoMin", "6"}, {"iTolVivoMax", "5"}, {"iTotalEsp", "0"}, {"iTotalOrg", "0"}}},
    {"TiposPorEspecie", "iTipMatEsp", {{"iTipMatEsp", "4"}}, {{"iTipMatEsp", "3"}}},
    // No recipe can name more distinct types than a draw below 32768 reaches.
    {"TiposPorEspecieTope",
     "iTipMatEsp",
     {{"iTotalTip", "40000"}, {"iLongExprTip", "0"}, {"iTipMatEsp", "32769"}},
     {{"iTotalTip", "40000"}, {"iLongExprTip", "0"}, {"iTipMatEsp", "32768"}}},
    {"TiposPorEspecieNegativo", "iTipMatEsp", {{"iTipMatEsp", "-1"}}, {{"iTipMatEsp", "0"}}},
    {"MaxPorTipo", "iMaxMatTip", {{"iMaxMatTip", "0"}}, {{"iMaxMatTip", "1"}}},
    {"MaxPorTipoSinRecetas",
     "iMaxMatTip",
     {{"iMaxMatTip", "0"}},
     {{"iMaxMatTip", "0"}, {"iTipMatEsp", "0"}}},
    {"OrganismosSinEspecies", "iTotalEsp", {{"iTotalEsp", "0"}}, {{"iTotalEsp", "1"}}},
};

class Validacion : public testing::TestWithParam<Regla> {};

TEST_P(Validacion, RechazaYAceptaElBorde) {
  const Regla& oRegla = GetParam();
  {
    SCOPED_TRACE("refused: " + Ajustes(oRegla.oRechazado));
    EsperarRechazo(CorrerCon(Ajustes(oRegla.oRechazado)), 2, oRegla.sClave);
  }
  {
    SCOPED_TRACE("accepted: " + Ajustes(oRegla.oAceptado));
    EsperarMarcha(CorrerCon(Ajustes(oRegla.oAceptado)));
  }
}

INSTANTIATE_TEST_SUITE_P(Reglas, Validacion, testing::ValuesIn(kReglas),
                         [](const testing::TestParamInfo<Regla>& i) { return i.param.sNombre; });

TEST(MundoDeBase, Termina) {
  const Proceso r = CorrerCon(Ajustes({}));
  EsperarMarcha(r);
  EXPECT_FALSE(r.bCortado);
}

// Counts read as unsigned become thousands of millions: no machine holds
// such a world, and the program says so before building any of it.
TEST(Memoria, CuentasAbsurdasTerminanConEstado3) {
  for (const Cambios& oCambios : {Cambios{{"iTotalMat", "-1"}}, Cambios{{"iTotalOrg", "-5"}}}) {
    SCOPED_TRACE(oCambios[0].first + " = " + oCambios[0].second);
    const Proceso r = CorrerCon(Ajustes(oCambios));
    ASSERT_FALSE(r.bVencido);
    EXPECT_EQ(r.iSenal, 0);
    EXPECT_EQ(r.iEstado, 3);
    EXPECT_EQ(SinPresentacion(r.sSalida), "") << r.sSalida;
    EXPECT_NE(r.sErrores, "");
  }
}

// An absurd quantity per type does not size every organism's list by it.
TEST(Memoria, CantidadAbsurdaPorTipoCorre) {
  EsperarMarcha(CorrerCon(Ajustes({{"iMaxMatTip", "-1"}, {"iTipMatEsp", "2"}})));
}

const char kSinArchivo[] =
    "Error al tratar de abrir archivo de inicializaci\xF3n Quimeral.ini\n"
    "\n\nSobreviven: \n";
const char kMundoVacio[] = "\n\nSobreviven: \n";
const char kNadaAsignado[] =
    "quimeral: warning: Quimeral.ini: does not set 22 of the 22 keys, which are 0: iXmin, iYmin, "
    "iXmax, iYmax, iTotalAmb, iTotalTip, iTotalMat, iTotalEsp, iTotalOrg, iLongExprAmb, iProbN, "
    "iProbX, iProbY, iProbP, iLongExprTip, iTipProbN, iTipProbX, iTipProbP, iTipMatEsp, "
    "iMaxMatTip, iTolVivoMin, iTolVivoMax\n";

// Bytes of every value but 'i' and 'I': no key can start, so every setting
// stays 0 however the lines fall.
std::string BytesSinClaves(std::size_t iCuantos) {
  std::mt19937 oAzar(20240607);
  std::uniform_int_distribution<int> oByte(0, 255);
  std::string s;
  while (s.size() < iCuantos) {
    const char c = static_cast<char>(oByte(oAzar));
    if (c != 'i' && c != 'I') s += c;
  }
  return s;
}

struct Archivo {
  const char* sNombre;
  std::function<void(const DirectorioTemporal&)> Preparar;
  const char* sResto;  // the output after the banner
  int iEstado;
  bool bSoloSinPrivilegios;  // file permissions bind only a user who is not root
  const char* sErrores;      // standard error; none: warnings only
};

// Test listings show a row by its name.
void PrintTo(const Archivo& o, std::ostream* pSalida) { *pSalida << o.sNombre; }

const Archivo kArchivos[] = {
    {"Vacio", [](const DirectorioTemporal& d) { d.Escribir("Quimeral.ini", ""); }, kMundoVacio, 0,
     false, kNadaAsignado},
    {"BytesAlAzar",
     [](const DirectorioTemporal& d) { d.Escribir("Quimeral.ini", BytesSinClaves(1 << 16)); },
     kMundoVacio, 0, false, nullptr},
    {"SinArchivo", [](const DirectorioTemporal&) {}, kSinArchivo, 1, false,
     "quimeral: Quimeral.ini: cannot be opened: No such file or directory\n"},
    {"Directorio",
     [](const DirectorioTemporal& d) {
       std::filesystem::create_directory(d.Ruta() / "Quimeral.ini");
     },
     kSinArchivo, 1, false, "quimeral: Quimeral.ini: cannot be read: Is a directory\n"},
    {"SinPermisoDeLectura",
     [](const DirectorioTemporal& d) {
       d.Escribir("Quimeral.ini", Ajustes({}));
       ASSERT_EQ(chmod((d.Ruta() / "Quimeral.ini").c_str(), 0), 0);
     },
     kSinArchivo, 1, true, "quimeral: Quimeral.ini: cannot be opened: Permission denied\n"},
    // Read-only is enough: the file is never written.
    {"SoloLectura",
     [](const DirectorioTemporal& d) {
       d.Escribir("Quimeral.ini", Ajustes({{"iTotalAmb", "0"},
                                           {"iTotalTip", "0"},
                                           {"iTotalMat", "0"},
                                           {"iTotalEsp", "0"},
                                           {"iTotalOrg", "0"}}));
       ASSERT_EQ(chmod((d.Ruta() / "Quimeral.ini").c_str(), 0444), 0);
     },
     kMundoVacio, 0, true, ""},
};

class ArchivoRaro : public testing::TestWithParam<Archivo> {};

TEST_P(ArchivoRaro, SalidaYEstado) {
  const Archivo& oArchivo = GetParam();
  DirectorioTemporal oDirectorio;
  oArchivo.Preparar(oDirectorio);
  if (HasFatalFailure()) return;
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  // Root reads any file: such a case runs as an unprivileged user then.
  e.bSinPrivilegios = oArchivo.bSoloSinPrivilegios;
  if (e.bSinPrivilegios) {
    ASSERT_EQ(chmod(oDirectorio.Ruta().c_str(), 0755), 0);
  }
  const Proceso r = Correr(e);
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.iSenal, 0);
  EXPECT_EQ(r.iEstado, oArchivo.iEstado);
  EXPECT_EQ(SinPresentacion(r.sSalida), oArchivo.sResto);
  if (oArchivo.sErrores != nullptr) {
    EXPECT_EQ(r.sErrores, oArchivo.sErrores);
  } else {
    EXPECT_TRUE(SoloAvisos(r.sErrores)) << r.sErrores;
  }
}

INSTANTIATE_TEST_SUITE_P(Archivos, ArchivoRaro, testing::ValuesIn(kArchivos),
                         [](const testing::TestParamInfo<Archivo>& i) { return i.param.sNombre; });

// Without the scripted clock the seeding really waits for the next second.
TEST(RelojVerdadero, ElMundoVacioTermina) {
  DirectorioTemporal oDirectorio;
  oDirectorio.Escribir("Quimeral.ini", "");
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  e.oPrimerSegundo.reset();
  const Proceso r = Correr(e);
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.iEstado, 0);
  EXPECT_EQ(SinPresentacion(r.sSalida), kMundoVacio);
  EXPECT_EQ(r.sErrores, kNadaAsignado);
}

}  // namespace
}  // namespace quimeral::e2e
