/*
 * Turns an experiment's settings, design, seeds and shard into a text of "name value" lines, and
 * answers questions from such a text later. TextoDeManifiesto writes the lines,
 * DiferenciaDeManifiestos compares two texts by position, and the other readers look lines up by
 * name. The names are spelled out separately in the writer and in the readers, so a change to one
 * must be made in both. When a target is recorded, the number of rows comes from the line
 * LineaDeTerminado makes, otherwise from points, replicates and shard.
 */
#include "lab/experimentos/manifiesto.h"

#include <sys/stat.h>

#include <cstdio>
#include <limits>

#include "archivos/rutas.h"
#include "common/numero.h"
#include "common/texto.h"
#include "common/traduccion.h"
#include "lab/experimentos/cerrojo.h"
#include "lab/experimentos/filas.h"
#include "lab/experimentos/plan.h"

namespace quimeral::lab {

namespace {

// The views point into the text passed in, which must outlive them. A final '\n' adds no empty
// line, so "a\nb\n" and "a\nb" both give two, while a blank line in the middle is kept and holds
// its position.
std::vector<std::string_view> Lineas(std::string_view s) {
  std::vector<std::string_view> o;
  while (!s.empty()) {
    const std::size_t i = s.find('\n');
    o.push_back(s.substr(0, i));
    if (i == std::string_view::npos) break;
    s.remove_prefix(i + 1);
  }
  return o;
}

}  // namespace

std::string RutaDeManifiesto(const std::string& sFilas) { return RutaAlLado(sFilas, ".manifest"); }

std::string RutaDeSumas(const std::string& sFilas) { return RutaAlLado(sFilas, ".sums"); }

bool TieneManifiesto(const std::string& sFilas) {
  if (sFilas.empty() || sFilas == "-") return false;
  struct stat oEstado {};
  // Any failure of stat, not just a missing file, counts as a file not made yet.
  return stat(sFilas.c_str(), &oEstado) != 0 || S_ISREG(oEstado.st_mode);
}

std::vector<std::pair<std::string, std::string>> ArchivosDeLasFilas(const std::string& sFilas) {
  return {{Tr("manifest"), RutaDeManifiesto(sFilas)},
          {Tr("sums"), RutaDeSumas(sFilas)},
          {Tr("lock"), RutaDeCerrojo(sFilas)}};
}

std::string HuellaDeDiseno(const Diseno& oDiseno) {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  const auto Mezclar = [&h](std::string_view s) {
    // Through unsigned char, as a plain char may be signed and a byte above 127 would then be
    // sign-extended and change the hash from one platform to another.
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
  };
  Mezclar(CabeceraDeDiseno(oDiseno));
  if (oDiseno.Listas().empty()) {
    // A table is held whole already: its rows cost no more than reading it.
    for (std::uint64_t p = 0; p < oDiseno.Puntos(); ++p) Mezclar(FilaDeDiseno(oDiseno, p));
  } else {
    // A grid by its lists: its points one by one would take half a minute
    // for a billion.
    Mezclar("grid\n");
    // The comma after each value and the newline after each list keep the boundaries in the hash:
    // 1,23 and 12,3 hold the same digits but are mixed as different bytes.
    for (const std::vector<std::int32_t>& l : oDiseno.Listas()) {
      for (const std::int32_t v : l) Mezclar(std::to_string(v) + ',');
      Mezclar("\n");
    }
  }
  // Sixteen hex digits and the terminating null.
  char c[17];
  std::snprintf(c, sizeof c, "%016llx", static_cast<unsigned long long>(h));
  return c;
}

std::string TextoDeManifiesto(const Planilla& p) {
  std::string s = "quimeral experiment 3\nsettings";
  for (const Clave& c : kClaves) {
    s += ' ';
    s += c.sNombre;
    s += '=';
    s += std::to_string(p.oConfig.*c.pCampo);
  }
  s += "\nset";
  for (const auto& [sClave, iValor] : p.oAjustes) s += " " + sClave + "=" + std::to_string(iValor);
  s += "\nkeys";
  for (const std::string& c : p.pDiseno->Claves()) s += " " + c;
  s += "\npoints " + std::to_string(p.pDiseno->Puntos());
  s += "\ndesign " + HuellaDeDiseno(*p.pDiseno);
  s +=
      "\nseeds " + std::to_string(p.iPrimeraSemilla) + " replicates " + std::to_string(p.iReplicas);
  s +=
      "\nshard " + std::to_string(p.oFragmento.iIndice) + "/" + std::to_string(p.oFragmento.iTotal);
  // These names are written even when there is no value, so the line count stays the same with or
  // without a target; LargoIncierto takes an empty value to mean that none was set.
  s += "\nuntil_ci ";
  if (p.oAnchoIc) AgregarDecimal(s, *p.oAnchoIc);
  s += "\nuntil_ci_share ";
  if (p.oAnchoNunca) AgregarDecimal(s, *p.oAnchoNunca);
  s += "\nmax_cycles ";
  if (p.oTope) s += std::to_string(*p.oTope);
  return s + "\n";
}

std::string DiferenciaDeManifiestos(std::string_view sGuardado, std::string_view sEste) {
  const std::vector<std::string_view> a = Lineas(sGuardado);
  const std::vector<std::string_view> b = Lineas(sEste);
  // Runs to the longer text's end, a missing line standing as empty, so a text with an added
  // `finished` line differs from the same text without it.
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string_view x = i < a.size() ? a[i] : "";
    const std::string_view y = i < b.size() ? b[i] : "";
    if (x == y) continue;
    return Citado(x) + " / " + Citado(y);
  }
  return {};
}

std::optional<std::uint64_t> SemillaDeManifiesto(std::string_view sTexto) {
  for (const std::string_view l : Lineas(sTexto)) {
    if (!l.starts_with("seeds ")) continue;
    // In "seeds 7 replicates 20" the next space is at 7, so 7 - 6 = 1 character is taken. With no
    // second space the length wraps to a huge number, which substr cuts at the end of the line.
    const std::string_view s = l.substr(6, l.find(' ', 6) - 6);
    if (const auto v = NumeroExacto<std::uint64_t>(s)) return v;
  }
  return std::nullopt;
}

}  // namespace quimeral::lab

namespace quimeral::lab {

std::string LineaDeTerminado(std::uint64_t iFilas) {
  return "finished " + std::to_string(iFilas) + "\n";
}

namespace {

// A target's width, when the manifest records one; the rows its finished
// line gives, when it has one.
struct DeLargoIncierto {
  bool bObjetivo = false;
  std::optional<std::uint64_t> oTerminado;
};

DeLargoIncierto LargoIncierto(std::string_view sTexto) {
  DeLargoIncierto o;
  for (const std::string_view l : Lineas(sTexto)) {
    const std::size_t i = l.find(' ');
    const std::string_view sNombre = l.substr(0, i);
    const std::string_view sValor = i == std::string_view::npos ? "" : l.substr(i + 1);
    if ((sNombre == "until_ci" || sNombre == "until_ci_share") && !sValor.empty()) {
      o.bObjetivo = true;
    }
    // Each such line replaces what an earlier one gave, so the last one decides.
    if (sNombre == "finished") o.oTerminado = NumeroExacto<std::uint64_t>(sValor);
  }
  return o;
}

}  // namespace

bool SinTerminar(std::string_view sTexto) {
  const DeLargoIncierto o = LargoIncierto(sTexto);
  return o.bObjetivo && !o.oTerminado;
}

std::optional<std::uint64_t> CorridasDeManifiesto(std::string_view sTexto) {
  // With a target, points times replicates is only a ceiling, so the answer is the `finished`
  // count or none, and the product below is not tried.
  if (const DeLargoIncierto o = LargoIncierto(sTexto); o.bObjetivo) return o.oTerminado;
  std::optional<std::uint64_t> oPuntos;
  std::optional<std::uint64_t> oReplicas;
  std::optional<std::uint64_t> oI;
  std::optional<std::uint64_t> oT;
  const auto Numero = [](std::string_view s) { return NumeroExacto<std::uint64_t>(s); };
  for (const std::string_view l : Lineas(sTexto)) {
    const std::size_t i = l.find(' ');
    const std::string_view sNombre = l.substr(0, i);
    const std::string_view sValor = i == std::string_view::npos ? "" : l.substr(i + 1);
    if (sNombre == "points") oPuntos = Numero(sValor);
    if (sNombre == "seeds") {
      const std::size_t r = sValor.find(" replicates ");
      // 12 is the length of " replicates " with both its spaces.
      if (r != std::string_view::npos) oReplicas = Numero(sValor.substr(r + 12));
    }
    if (sNombre == "shard") {
      const std::size_t b = sValor.find('/');
      if (b != std::string_view::npos) {
        oI = Numero(sValor.substr(0, b));
        oT = Numero(sValor.substr(b + 1));
      }
    }
  }
  // Shards count from 0, so 2/3 is the last of three and 3/3 is rejected; a total of 0 would
  // divide by zero in Corte.
  if (!oPuntos || !oReplicas || !oI || !oT || *oT == 0 || *oI >= *oT) return std::nullopt;
  // Checked by division before multiplying, since the unsigned product would wrap silently into a
  // plausible count.
  if (*oReplicas != 0 && *oPuntos > std::numeric_limits<std::uint64_t>::max() / *oReplicas) {
    return std::nullopt;
  }
  const std::uint64_t R = *oPuntos * *oReplicas;
  // The same cuts that define a shard's runs: 5 points of 2 replicates are 10 runs, and shard 1/3
  // gets 6 - 3 = 3 of them.
  return Corte(R, *oI + 1, *oT) - Corte(R, *oI, *oT);
}

}  // namespace quimeral::lab
