// Files a run is asked to write that would harm another: the settings file
// (by any name), another output, or something that is not a file at all.
// Each is refused with status 2 before anything is written, and every file
// is left as it was.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/ejecucion.h"

namespace quimeral::e2e {
namespace {

namespace fs = std::filesystem;

// One command line that must be refused. sNombre also becomes part of the test's name, so it has
// to be unique and made of letters, digits or underscores.
struct Choque {
  const char* sNombre;
  std::vector<std::string> oArgumentos;
  // Searched for as a substring of the error output, so it pins down the option, the path as the
  // user typed it and the reason, but not the text around them.
  const char* sNombrado;  // what the message must say
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, and so shows the
// case's name rather than the bytes of the struct.
void PrintTo(const Choque& o, std::ostream* pSalida) { *pSalida << o.sNombre; }

const Choque kChoques[] = {
    {"DestinosSobreLosAjustes",
     {"-s", "1", "-q", "--fates", "v.ini", "--summary", "-", "v.ini"},
     "--fates v.ini: is the settings file"},
    {"ResumenSobreLosAjustesPorDefecto",
     {"-q", "--summary", "Quimeral.ini"},
     "--summary Quimeral.ini: is the settings file"},
    {"EnlaceDuroALosAjustes",
     {"-q", "--fates", "enlace.ini", "v.ini"},
     "--fates enlace.ini: is the settings file"},
    {"EnlaceSimbolicoALosAjustes",
     {"-q", "--stats", "simbolico.ini", "v.ini"},
     "--stats simbolico.ini: is the settings file"},
    {"GraficoDeUnBarridoSobreLosAjustes",
     {"--replicates", "2", "--plot", "v.ini", "v.ini"},
     "--plot v.ini: is the settings file"},
    {"DosSalidasEnUnArchivo",
     {"-q", "--fates", "previo.csv", "--stats", "./previo.csv", "v.ini"},
     "--stats ./previo.csv: is the same file as --fates previo.csv"},
    {"DosSalidasEnUnArchivoNuevo",
     {"-q", "--fates", "nuevo.csv", "--summary", "otra/../nuevo.csv", "v.ini"},
     "--fates nuevo.csv: is the same file as --summary otra/../nuevo.csv"},
    {"FilasDeUnExperimentoSobreLosAjustes",
     {"--vary", "iTotalOrg=1,2", "--output", "v.ini", "v.ini"},
     "--output v.ini: is the settings file"},
    {"AgregadoSobreElDiseno",
     {"--design", "previo.csv", "--aggregate", "previo.csv", "v.ini"},
     "--aggregate previo.csv: is the file that --design previo.csv reads"},
    {"AgregadoSobreLasFilasQueLee",
     {"--aggregate-rows", "previo.csv", "--aggregate", "previo.csv"},
     "--aggregate previo.csv: is the file that --aggregate-rows previo.csv reads"},
    {"CurvasYAgregadoEnUnArchivo",
     {"--vary", "iTotalOrg=1,2", "--aggregate", "nuevo.csv", "--curves", "./nuevo.csv", "v.ini"},
     "--curves ./nuevo.csv: is the same file as --aggregate nuevo.csv"},
    // The manifest beside an experiment's rows is an output like the others.
    {"DisenoEnElManifiesto",
     {"--design", "filas.csv.manifest", "--output", "filas.csv", "v.ini"},
     "--output filas.csv (its manifest filas.csv.manifest): is the file that --design "
     "filas.csv.manifest reads"},
    {"AjustesEnElManifiesto",
     {"--vary", "iTotalOrg=1,2", "--output", "filas.csv", "filas.csv.manifest"},
     "--output filas.csv (its manifest filas.csv.manifest): is the settings file"},
    {"CurvasEnElManifiesto",
     {"--vary", "iTotalOrg=1,2", "--output", "filas.csv", "--curves", "filas.csv.manifest",
      "v.ini"},
     "--curves filas.csv.manifest: is the same file as --output filas.csv (its manifest "
     "filas.csv.manifest)"},
    // A file not made yet is known by its folder and name, a link to it too.
    {"DosSalidasEnUnArchivoNuevoPorUnEnlace",
     {"-q", "--fates", "nuevo.csv", "--stats", "hacia-nuevo.csv", "v.ini"},
     "--stats hacia-nuevo.csv: is the same file as --fates nuevo.csv"},
    // The manifest of rows reached through a link is beside the real rows.
    {"DisenoEnElManifiestoDeUnEnlace",
     {"--design", "filas.csv.manifest", "--output", "hacia-filas.csv", "v.ini"},
     "filas.csv.manifest): is the file that --design filas.csv.manifest reads"},
    // Another name of the file would let another run write it unseen.
    {"UnArchivoDeDosNombres",
     {"-q", "--fates", "dos.csv", "v.ini"},
     "--fates dos.csv: the file has 2 names (hard links)"},
    {"FilasDeDosNombres",
     {"--vary", "iTotalOrg=1,2", "--output", "otro-nombre.csv", "v.ini"},
     "--output otro-nombre.csv: the file has 2 names"},
    {"UnaCarpeta",
     {"-q", "--fates", "carpeta", "v.ini"},
     "--fates carpeta: is a folder, not a file to write to"},
    {"UnSocket",
     {"-q", "--stats", "socket", "v.ini"},
     "--stats socket: is a socket, not a file to write to"},
};

class Choques : public testing::TestWithParam<Choque> {};

TEST_P(Choques, RechazadoSinTocarNada) {
  DirectorioTemporal oDirectorio;
  const fs::path& d = oDirectorio.Ruta();
  const std::string sAjustes = LeerArchivo(fs::path(QUIMERAL_EJEMPLOS) / "pequeno.ini");
  oDirectorio.Escribir("v.ini", sAjustes);
  oDirectorio.Escribir("Quimeral.ini", sAjustes);
  oDirectorio.Escribir("previo.csv", "resultados de antes\n");
  oDirectorio.Escribir("filas.csv.manifest", "iTotalOrg\n5\n");
  fs::create_hard_link(d / "v.ini", d / "enlace.ini");
  fs::create_symlink("v.ini", d / "simbolico.ini");
  fs::create_symlink("nuevo.csv", d / "hacia-nuevo.csv");
  fs::create_symlink("filas.csv", d / "hacia-filas.csv");
  oDirectorio.Escribir("dos.csv", "resultados de antes\n");
  fs::create_hard_link(d / "dos.csv", d / "otro-nombre.csv");
  fs::create_directory(d / "carpeta");
  fs::create_directory(d / "otra");
  const int iSocket = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(iSocket, 0);
  sockaddr_un oDireccion{};
  oDireccion.sun_family = AF_UNIX;
  const std::string sSocket = (d / "socket").string();
  ASSERT_LT(sSocket.size(), sizeof oDireccion.sun_path);
  std::memcpy(oDireccion.sun_path, sSocket.c_str(), sSocket.size() + 1);
  ASSERT_EQ(bind(iSocket, reinterpret_cast<const sockaddr*>(&oDireccion), sizeof oDireccion), 0);
  std::map<std::string, std::string> oAntes;
  for (const char* s : {"v.ini", "Quimeral.ini", "previo.csv", "filas.csv.manifest", "dos.csv"})
    oAntes[s] = LeerArchivo(d / s);

  Ejecucion e;
  e.oDirectorio = d;
  e.oArgumentos = GetParam().oArgumentos;
  const Proceso r = Correr(e);
  close(iSocket);
  ASSERT_FALSE(r.bVencido);
  EXPECT_EQ(r.iEstado, 2);
  EXPECT_EQ(r.sSalida, "");
  EXPECT_NE(r.sErrores.find(GetParam().sNombrado), std::string::npos) << r.sErrores;
  for (const auto& [sNombre, sBytes] : oAntes)
    EXPECT_EQ(LeerArchivo(d / sNombre), sBytes) << sNombre;
  EXPECT_FALSE(fs::exists(d / "nuevo.csv"));
  EXPECT_FALSE(fs::exists(d / "filas.csv"));
}

INSTANTIATE_TEST_SUITE_P(Archivos, Choques, testing::ValuesIn(kChoques),
                         [](const testing::TestParamInfo<Choque>& i) { return i.param.sNombre; });

// What goes to a character device is gone or on a screen: one may take
// every file of a run, and the same one by two names too.
TEST(Archivos, UnDispositivoTomaVariosArchivos) {
  DirectorioTemporal oDirectorio;
  oDirectorio.Escribir("Quimeral.ini", LeerArchivo(fs::path(QUIMERAL_EJEMPLOS) / "pequeno.ini"));
  fs::create_symlink("/dev/null", oDirectorio.Ruta() / "nulo");
  for (const std::vector<std::string>& a :
       {std::vector<std::string>{"-s", "1", "-q", "--fates", "/dev/null", "--stats", "/dev/null",
                                 "--summary", "nulo"},
        {"--vary", "iTotalOrg=5,6", "--output", "/dev/null", "--aggregate", "/dev/null", "--curves",
         "nulo"}}) {
    SCOPED_TRACE(a[3]);
    Ejecucion e;
    e.oDirectorio = oDirectorio.Ruta();
    e.oArgumentos = a;
    const Proceso r = Correr(e);
    EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  }
}

// One folder seen at two places (a bind mount): a new file in it is one file
// by either path. Needs a mount namespace of its own (root), else skipped.
TEST(Archivos, UnaCarpetaMontadaEnDosSitios) {
  DirectorioTemporal oDirectorio;
  const fs::path& d = oDirectorio.Ruta();
  oDirectorio.Escribir("Quimeral.ini", LeerArchivo(fs::path(QUIMERAL_EJEMPLOS) / "pequeno.ini"));
  fs::create_directory(d / "a");
  fs::create_directory(d / "b");
  const std::string sOrden =
      "cd '" + d.string() + "' && timeout 60 unshare --mount sh -c 'mount --make-rprivate / && " +
      "mount --bind a b || exit 77; " + QUIMERAL_BIN +
      " -s 1 -q --fates a/nuevo.csv --stats b/nuevo.csv; echo $? >estado' 2>errores";
  const int iSistema = std::system(sOrden.c_str());
  if (!fs::exists(d / "estado")) GTEST_SKIP() << "no mount namespace here: " << iSistema;
  EXPECT_EQ(LeerArchivo(d / "estado"), "2\n") << LeerArchivo(d / "errores");
  EXPECT_NE(LeerArchivo(d / "errores")
                .find("--stats b/nuevo.csv: is the same file as --fates "
                      "a/nuevo.csv"),
            std::string::npos)
      << LeerArchivo(d / "errores");
  EXPECT_FALSE(fs::exists(d / "a" / "nuevo.csv"));
}

// --list-inputs tells the files a run would read and runs nothing.
TEST(Archivos, ListaDeEntradasSinCorrer) {
  DirectorioTemporal oDirectorio;
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  e.oArgumentos = {"--list-inputs", "--design=d.csv", "--output", "o.csv", "--aggregate", "a.csv"};
  const Proceso r = Correr(e);
  EXPECT_EQ(r.iEstado, 0) << r.sErrores;
  EXPECT_EQ(r.sSalida, "Quimeral.ini\nd.csv\n");
  EXPECT_EQ(r.sErrores, "");
  EXPECT_TRUE(fs::is_empty(oDirectorio.Ruta()));
}

// A run refused for its settings or its memory opens no file: the results
// of an earlier run are still there.
TEST(Archivos, UnaCorridaRechazadaNoBorraNada) {
  struct Rechazo {
    std::vector<std::string> oAjustes;
    int iEstado;
  };
  const Rechazo kRechazos[] = {
      {{"--set", "iTotalEsp=0"}, 2},
      // Recipes of 32768 types for two billion species: more than any machine.
      {{"--set", "iTotalTip=32768", "--set", "iTipMatEsp=32768", "--set", "iTotalEsp=2000000000"},
       3},
  };
  for (const Rechazo& o : kRechazos) {
    SCOPED_TRACE(o.iEstado);
    DirectorioTemporal oDirectorio;
    oDirectorio.Escribir("Quimeral.ini", LeerArchivo(fs::path(QUIMERAL_EJEMPLOS) / "pequeno.ini"));
    for (const char* s : {"f.csv", "s.csv", "r.json", "m.svg"}) oDirectorio.Escribir(s, "antes\n");
    Ejecucion e;
    e.oDirectorio = oDirectorio.Ruta();
    e.oArgumentos = {"-s",    "1",         "--fates", "f.csv", "--stats",
                     "s.csv", "--summary", "r.json",  "--map", "m.svg"};
    e.oArgumentos.insert(e.oArgumentos.end(), o.oAjustes.begin(), o.oAjustes.end());
    const Proceso r = Correr(e);
    EXPECT_EQ(r.iEstado, o.iEstado) << r.sErrores;
    for (const char* s : {"f.csv", "s.csv", "r.json", "m.svg"}) {
      EXPECT_EQ(LeerArchivo(oDirectorio.Ruta() / s), "antes\n") << s;
    }
  }
}

// A FIFO that nobody reads: refused at once (status 4), not waited on for
// ever.
TEST(Archivos, FifoSinLector) {
  DirectorioTemporal oDirectorio;
  oDirectorio.Escribir("Quimeral.ini", LeerArchivo(fs::path(QUIMERAL_EJEMPLOS) / "pequeno.ini"));
  ASSERT_EQ(mkfifo((oDirectorio.Ruta() / "fifo").c_str(), 0600), 0);
  Ejecucion e;
  e.oDirectorio = oDirectorio.Ruta();
  e.oArgumentos = {"-s", "1", "-q", "--fates", "fifo"};
  e.iPlazoSegundos = 10;
  const Proceso r = Correr(e);
  ASSERT_FALSE(r.bVencido) << "waited for a reader";
  EXPECT_EQ(r.iEstado, 4);
  EXPECT_NE(r.sErrores.find("fifo: it is a FIFO that nobody reads"), std::string::npos)
      << r.sErrores;
}

}  // namespace
}  // namespace quimeral::e2e
