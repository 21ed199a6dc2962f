// The command line: what each option asks for, and every bad value or
// combination refused with a message that names it.
#include "lab/opciones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace quimeral::lab {
namespace {

struct Leido {
  Resultado oResultado;
  Opciones oOpciones;
  std::string sError;  // the one line of a failure
};

Leido Leer(std::vector<const char*> oArgumentos) {
  oArgumentos.insert(oArgumentos.begin(), "quimeral");
  Leido r{};
  r.oResultado = Analizar(static_cast<int>(oArgumentos.size()), oArgumentos.data(), r.oOpciones);
  if (!r.oResultado.sMotivos.empty()) r.sError = r.oResultado.sMotivos.front();
  return r;
}

TEST(Opciones, SinArgumentosLaCorridaDeSiempre) {
  const Leido r = Leer({});
  ASSERT_TRUE(r.oResultado.Bien()) << r.sError;
  const Opciones& o = r.oOpciones;
  EXPECT_EQ(o.sArchivo, "Quimeral.ini");
  EXPECT_FALSE(o.oSemilla);
  EXPECT_TRUE(o.oAjustes.empty());
  EXPECT_FALSE(o.bRevisar || o.bMostrarAjustes || o.bHastaEstable || o.bSilencio);
  EXPECT_FALSE(o.oMaxCiclos);
  EXPECT_EQ(o.iDesdeCiclo, 0U);
  EXPECT_FALSE(o.oReplicas);
  EXPECT_TRUE(o.sRespuesta.empty());
  EXPECT_TRUE(o.sResumen.empty() && o.sDestinos.empty() && o.sEstadisticas.empty());
}

TEST(Opciones, CadaOpcionLlegaASuCampo) {
  const Leido r = Leer({"-s",
                        "4294967295",
                        "--set",
                        "iTotalOrg=-2147483648",
                        "--set",
                        "iXmax=2147483647",
                        "--set",
                        "iTotalOrg=3",
                        "-n",
                        "18446744073709551615",
                        "--from-cycle",
                        "1000000000000",
                        "--until-steady",
                        "-q",
                        "--summary",
                        "-",
                        "--fates",
                        "f.csv",
                        "--stats",
                        "s.csv",
                        "otro.ini"});
  ASSERT_TRUE(r.oResultado.Bien()) << r.sError;
  const Opciones& o = r.oOpciones;
  EXPECT_EQ(o.oSemilla, std::numeric_limits<std::uint32_t>::max());
  // In the order given, so that the last one for a key wins.
  using Ajuste = std::pair<std::string, std::int32_t>;
  EXPECT_EQ(o.oAjustes,
            (std::vector<Ajuste>{{"iTotalOrg", std::numeric_limits<std::int32_t>::min()},
                                 {"iXmax", std::numeric_limits<std::int32_t>::max()},
                                 {"iTotalOrg", 3}}));
  EXPECT_EQ(o.oMaxCiclos, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(o.iDesdeCiclo, 1000000000000U);
  EXPECT_TRUE(o.bHastaEstable);
  EXPECT_TRUE(o.bSilencio);
  EXPECT_EQ(o.sResumen, "-");
  EXPECT_EQ(o.sDestinos, "f.csv");
  EXPECT_EQ(o.sEstadisticas, "s.csv");
  EXPECT_EQ(o.sArchivo, "otro.ini");
}

// "--" ends the options: what follows is the settings file, however it is
// spelt, and a second one after it is one too many, not an option.
TEST(Opciones, DosGuionesAcabanLasOpciones) {
  const struct {
    std::vector<const char*> oArgumentos;
    const char* sArchivo;  // nullptr: refused
    const char* sDice;
  } kCasos[] = {
      {{"--check", "--", "-x.ini"}, "-x.ini", ""},
      {{"--", "--"}, "--", ""},
      {{"--check", "--"}, "Quimeral.ini", ""},
      {{"a.ini", "--", "-x.ini"}, nullptr, "'-x.ini' is one too many"},
      {{"--", "a.ini", "b.ini"}, nullptr, "'b.ini' is one too many"},
      {{"--sed", "1", "--", "a.ini"}, nullptr, "unknown option '--sed'"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.sDice);
    const Leido r = Leer(c.oArgumentos);
    if (c.sArchivo != nullptr) {
      ASSERT_TRUE(r.oResultado.Bien()) << r.sError;
      EXPECT_EQ(r.oOpciones.sArchivo, c.sArchivo);
    } else {
      EXPECT_EQ(r.oResultado.eEstado, Estado::kRechazado);
      EXPECT_NE(r.sError.find(c.sDice), std::string::npos) << r.sError;
    }
  }
}

TEST(Opciones, UnBarridoEsSilencioso) {
  const Leido r = Leer({"--replicates", "10", "--seed", "0", "-j", "7", "--shard", "2/3"});
  ASSERT_TRUE(r.oResultado.Bien()) << r.sError;
  EXPECT_EQ(r.oOpciones.oReplicas, 10U);
  EXPECT_EQ(r.oOpciones.oSemilla, 0U);
  EXPECT_EQ(r.oOpciones.iHilos, 7U);
  EXPECT_EQ(r.oOpciones.oFragmento.iIndice, 2U);
  EXPECT_EQ(r.oOpciones.oFragmento.iTotal, 3U);
  EXPECT_TRUE(r.oOpciones.bSilencio);
  // Numbers are decimal, leading zeros and all.
  EXPECT_EQ(Leer({"--seed", "010"}).oOpciones.oSemilla, 10U);
  EXPECT_EQ(Leer({"-n", "007"}).oOpciones.oMaxCiclos, 7U);
  // The last seed of the range may be the very last one.
  EXPECT_TRUE(Leer({"--replicates", "2", "--seed", "4294967294"}).oResultado.Bien());
  EXPECT_EQ(Leer({"--replicates", "4294967296", "--seed", "0"}).oOpciones.oReplicas,
            std::uint64_t{1} << 32);
  // A file really named like an option, and one file on standard output.
  EXPECT_EQ(Leer({"--fates=./-q"}).oOpciones.sDestinos, "./-q");
  EXPECT_TRUE(Leer({"-q", "--stats", "-", "--fates", "f.csv"}).oResultado.Bien());
}

// One refused command line with a piece of text its message has to contain.
struct Error {
  std::vector<const char*> oArgumentos;
  const char* sNombrado;  // what the message must name
};

const Error kErrores[] = {
    {{"--no-such-option"}, "--no-such-option"},
    {{"-x"}, "-x"},
    {{"--seed", "-1"}, "-1"},
    {{"--seed", "4294967296"}, "4294967296"},
    {{"--seed", "12abc"}, "12abc"},
    {{"--seed", "0x10"}, "0x10"},
    {{"--seed", "+5"}, "+5"},
    {{"--seed", "-18446744073709551615"}, "-18446744073709551615"},
    {{"--seed"}, "--seed"},
    {{"--set", "iBogus=1"}, "iBogus"},
    {{"--set", "iTotalOrg"}, "iTotalOrg"},
    {{"--set", "iTotalOrg=2147483648"}, "2147483648"},
    {{"--set", "iTotalOrg=-2147483649"}, "-2147483649"},
    {{"--set", "iTotalOrg=7x"}, "7x"},
    {{"--set", "iTotalOrg="}, "iTotalOrg"},
    {{"-n", "-3"}, "-3"},
    {{"-n", "18446744073709551616"}, "18446744073709551616"},
    {{"--from-cycle", "ten"}, "ten"},
    {{"--from-cycle", "-1"}, "-1"},
    {{"--from-cycle", "5", "-n", "4"}, "5"},
    {{"--check", "--print-settings"}, "--print-settings"},
    {{"a.ini", "b.ini"}, "b.ini"},
    {{"--replicates", "0"}, "0"},
    {{"--replicates", "3", "--fates", "f.csv"}, "--fates"},
    {{"--replicates", "3", "--stats", "s.csv"}, "--stats"},
    {{"--replicates", "3", "--summary", "-"}, "--summary"},
    {{"--replicates", "3", "-n", "5"}, "--max-cycles"},
    {{"--replicates", "3", "--from-cycle", "5"}, "--from-cycle"},
    {{"--replicates", "3", "--until-steady"}, "--until-steady"},
    {{"--replicates", "3", "--check"}, "--check"},
    {{"--replicates", "2", "--seed", "4294967295"}, "4294967295"},
    {{"--replicates", "3", "--shard", "3/3"}, "3/3"},
    {{"--replicates", "3", "--shard", "0/0"}, "0/0"},
    {{"--replicates", "3", "--shard", "1"}, "1"},
    {{"--replicates", "3", "--shard", "a/3"}, "a/3"},
    {{"--replicates", "3", "--shard", "0/2147483649"}, "0/2147483649"},
    {{"--replicates", "3", "-j", "0"}, "0"},
    {{"--replicates", "3", "-j", "-1"}, "-1"},
    {{"--jobs", "2"}, "--jobs"},
    {{"--shard", "0/2"}, "--shard"},
    // The option or key most likely meant; none for one that is like no other.
    {{"--sed", "42"}, "unknown option '--sed'; did you mean --seed?"},
    {{"--sumary=r.json"}, "unknown option '--sumary'; did you mean --summary?"},
    {{"--no-such-option"}, "unknown option '--no-such-option'"},
    {{"--set", "iTotalorg=5"}, "--set iTotalorg=5: no key 'iTotalorg'; did you mean iTotalOrg?"},
    // The next option taken as a file's name, and values left empty.
    {{"--fates", "-q"}, "--fates=./-q"},
    {{"--summary", "--"}, "--summary=./--"},
    {{"--map=-n"}, "--map=./-n"},
    {{"--summary", ""}, "--summary"},
    {{"--stats", ""}, "--stats"},
    {{""}, "SETTINGS_FILE"},
    {{"--replicates", "3", "--shard", ""}, "--shard"},
    // Seeds past the last, however many are asked for; the range said is
    // the one taken.
    {{"--seed", "4294967290", "--replicates", "18446744073709551613"}, "18446744073709551613"},
    {{"--seed", "4294967290", "--replicates", "7"}, "at most 6"},
    {{"--replicates", "-3"}, "from 1 to 4294967296"},
    {{"--replicates", "4294967297"}, "from 1 to 4294967296"},
    // Standard output holds the run's text, a sweep's rows or one file.
    {{"--stats", "-"}, "--stats -"},
    {{"--fates", "-", "-n", "3"}, "--fates -"},
    {{"--replicates", "2", "--plot", "-"}, "--plot -"},
    {{"-q", "--summary", "-", "--fates", "-"}, "--summary"},
};

TEST(Opciones, ErroresNombranElValor) {
  for (const Error& e : kErrores) {
    std::string sLinea;
    for (const char* s : e.oArgumentos) sLinea += std::string(s) + " ";
    SCOPED_TRACE(sLinea);
    const Leido r = Leer(e.oArgumentos);
    EXPECT_EQ(r.oResultado.eEstado, Estado::kRechazado);
    EXPECT_EQ(r.oResultado.sMotivos.size(), 1U);
    EXPECT_NE(r.sError.find(e.sNombrado), std::string::npos) << r.sError;
    EXPECT_EQ(r.sError.find('\n'), std::string::npos) << r.sError;
  }
}

// A value read is quoted with its control bytes escaped: "5\r\r" must not
// show as '5', nor a NUL end the line.
TEST(Opciones, ValoresConControlEscapados) {
  const struct {
    std::vector<const char*> oArgumentos;
    const char* sDice;
  } kCasos[] = {
      {{"--seed", "5\r\r"}, "--seed: '5\\r\\r' is not an integer from 0 to 4294967295"},
      {{"--seed", "5\v"}, "'5\\x0B' is not an integer"},
      {{"-n", "5\f"}, "'5\\x0C' is not an integer"},
      {{"--set", "iTotalOrg=5\r"},
       "--set iTotalOrg=5\\r: the value '5\\r' is not a 32-bit integer"},
      {{"--set", "iTotal\x1BOrg=5"}, "no key 'iTotal\\x1BOrg'"},
      {{"--vary", "iTotalOrg=1,5\v"},
       "--vary iTotalOrg=1,5\\x0B: '5\\x0B' is not a 32-bit integer"},
      {{"--vary", "iXmax=1", "--until-ci", "1\r"}, "--until-ci: '1\\r' is not a decimal number"},
      {{"--shard", "0/2\r", "--replicates", "4"}, "--shard 0/2\\r: I/T with"},
      {{"--\x01seed"}, "unknown option '--\\x01seed'"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.sDice);
    const Leido r = Leer(c.oArgumentos);
    EXPECT_EQ(r.oResultado.eEstado, Estado::kRechazado);
    EXPECT_NE(r.sError.find(c.sDice), std::string::npos) << r.sError;
    EXPECT_TRUE(std::none_of(r.sError.begin(), r.sError.end(), [](char x) {
      return static_cast<unsigned char>(x) < 32;
    })) << r.sError;
  }
}

// An option that takes one value, given twice, is told in our words.
TEST(Opciones, RepetidaDichaPorSuNombre) {
  const struct {
    std::vector<const char*> oArgumentos;
    const char* sDice;
  } kCasos[] = {
      {{"--seed", "1", "-s", "2"}, "--seed is given 2 times and takes only one"},
      {{"--vary", "iXmax=1", "--design", "a.csv", "--design=b.csv", "--design", "c.csv"},
       "--design is given 3 times and takes only one"},
      {{"-q", "-q", "--summary", "a", "--summary", "b"},
       "--summary is given 2 times and takes only one"},
  };
  for (const auto& c : kCasos) {
    const Leido r = Leer(c.oArgumentos);
    EXPECT_EQ(r.oResultado.eEstado, Estado::kRechazado);
    EXPECT_EQ(r.sError, c.sDice);
  }
  // Options that may repeat still do.
  EXPECT_TRUE(Leer({"--set", "iXmax=1", "--set", "iXmax=2", "-q", "-q"}).oResultado.Bien());
}

// What the parser finds wrong is said in our words, naming the option once:
// a value missing, or a value given to a flag (which would otherwise turn
// --check=0 into no check at all).
TEST(Opciones, ElParserDiceEnNuestrasPalabras) {
  const struct {
    std::vector<const char*> oArgumentos;
    const char* sDice;
  } kCasos[] = {
      {{"--seed"}, "--seed needs a value, N"},
      {{"-s"}, "--seed needs a value, N"},
      {{"--seed="}, "--seed needs a value, N"},
      {{"-q", "--vary"}, "--vary needs a value, KEY=LIST"},
      {{"--summary"}, "--summary needs a value, FILE"},
      {{"--check=0"}, "--check takes no value, and '0' was given"},
      {{"--print-design=x"}, "--print-design takes no value, and 'x' was given"},
      {{"--quiet=yes", "--check"}, "--quiet takes no value, and 'yes' was given"},
  };
  for (const auto& c : kCasos) {
    const Leido r = Leer(c.oArgumentos);
    EXPECT_EQ(r.oResultado.eEstado, Estado::kRechazado) << c.sDice;
    EXPECT_EQ(r.sError, c.sDice);
  }
  const Leido r = Leer({"--check=true"});
  EXPECT_TRUE(r.oResultado.Bien()) << r.sError;
  EXPECT_TRUE(r.oOpciones.bRevisar);
}

// --help shows the usage line a mistake is followed by.
TEST(Opciones, UnaSolaLineaDeUso) {
  const Leido r = Leer({"--help"});
  ASSERT_TRUE(r.oResultado.Bien());
  const std::string sUso = LineaDeUso();
  const std::string sPrimera = sUso.substr(0, sUso.find('\n') + 1);
  EXPECT_EQ(sPrimera, "Usage: quimeral [OPTION]... [SETTINGS_FILE]\n");
  EXPECT_NE(r.oOpciones.sRespuesta.find("\n" + sPrimera), std::string::npos)
      << r.oOpciones.sRespuesta;
  EXPECT_EQ(r.oOpciones.sRespuesta.find("[OPTIONS]"), std::string::npos);
}

}  // namespace
}  // namespace quimeral::lab
