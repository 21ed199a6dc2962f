/*
 * Builds the table of points an experiment runs over, from whichever source its options name.
 * HacerDiseno picks the source; a sample, or a design file whose size is known, first passes
 * CabeElDiseno, and a file is then read by LeerDiseno under a quota that also covers inputs of
 * unknown size. The caller's design is assigned only on success, so after a failure it still holds
 * what it had.
 */
#include "lab/experimentos/hacer_diseno.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "common/traduccion.h"
#include "lab/corridas/correr.h"
#include "lab/experimentos/lineas.h"
#include "lab/experimentos/sensibilidad.h"
#include "sim/memoria.h"

namespace quimeral::lab {

namespace {

Resultado LeerArchivoDeDiseno(const std::string& sRuta, Diseno& d) {
  const std::string sQue = "--design " + sRuta;
  if (const std::string s = NoSeLee(sRuta); !s.empty()) return Fallo(Estado::kRechazado, sQue, s);
  // Asked once, so that the check by size and the quota of the reading go by the same figure.
  const std::optional<std::uint64_t> oDisponible = MemoriaDisponible();
  // Each value takes a digit and a separator at least: the table holds at
  // most one 4-byte value for every 2 bytes of the file. A file of unknown
  // size is held to the same memory as it is read.
  struct stat oEstado {};
  if (stat(sRuta.c_str(), &oEstado) == 0 && S_ISREG(oEstado.st_mode)) {
    // A file of "5,3" and a line end has 4 bytes and 2 values: 8 bytes of table, twice its size.
    const std::uint64_t iBytes = static_cast<std::uint64_t>(oEstado.st_size) * 2;
    if (Resultado x = CabeElDiseno(sQue, iBytes, oDisponible); !x.Bien()) return x;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> p(std::fopen(sRuta.c_str(), "rb"),
                                                          &std::fclose);
  if (!p) return Fallo(Estado::kRechazado, sQue, Tr("cannot open the file"));
  return LeerDiseno(p.get(), sQue, Cupo(oDisponible), d);
}

}  // namespace

Resultado LeerDiseno(std::FILE* p, const std::string& sQue, Cupo oCupo, Diseno& d) {
  LectorDeLineas l(p);
  LectorDeDiseno oLector(oCupo);
  std::string sError;
  // Linea returns false both for a bad line and for a full quota; SinMemoria tells them apart, and
  // with them the status returned.
  const auto Malo = [&] {
    if (oLector.SinMemoria())
      return Fallo(Estado::kSinMemoria, Tr("out of memory"), sQue + ": " + sError);
    return Fallo(Estado::kRechazado, sQue, sError);
  };
  for (std::optional<std::string_view> s; (s = l.Siguiente());) {
    if (!oLector.Linea(l.Numero(), *s, sError)) return Malo();
  }
  // The loop ends alike at the end of the input, at an overlong line and at a read error, so both
  // failures are ruled out before the design is closed. The overlong line was never handed over,
  // hence the + 1.
  if (l.Larga()) {
    return Fallo(
        Estado::kRechazado, sQue,
        Tr("line {0}: over {1} bytes with no line end: not a design", l.Numero() + 1, kMaxLinea));
  }
  if (l.Error()) return Fallo(Estado::kRechazado, sQue, Tr("cannot read the file"));
  // A last line with no line end is a line like the others.
  if (!l.Cortada().empty() && !oLector.Linea(l.Numero() + 1, l.Cortada(), sError)) {
    return Malo();
  }
  // Whatever can only be judged with all the lines in is refused here, with no line number.
  std::optional<Diseno> o = oLector.Fin(sError);
  if (!o) return Fallo(Estado::kRechazado, sQue, sError);
  d = std::move(*o);
  return {};
}

Resultado CabeElDiseno(const std::string& sQue, std::uint64_t iBytes,
                       std::optional<std::uint64_t> oDisponible) {
  // When the free memory is unknown nothing is refused; a size equal to it still fits.
  if (!oDisponible || iBytes <= *oDisponible) return {};
  return Fallo(Estado::kSinMemoria, Tr("out of memory"),
               Tr("{0}: the design's points need up to {1} of memory and the machine has {2} "
                  "free; ask for fewer points",
                  sQue, Megas(iBytes), Megas(*oDisponible)));
}

// The order decides when several are set: sensitivity options first, then a design file, then a
// sample, and the grid of the variations when there is none of these.
Resultado HacerDiseno(const OpcionesDeExperimento& e, Diseno& d) {
  if (e.Sensibilidad()) {
    std::optional<Sensibilidad> o;
    if (Resultado x = HacerSensibilidad(e, o); !x.Bien()) return x;
    d = o->Puntos();
    return {};
  }
  if (!e.sDiseno.empty()) return LeerArchivoDeDiseno(e.sDiseno, d);
  // For 1000 points over 3 keys the size is 1000 * (4 * 3 + 8) = 20000 bytes, checked before the
  // sample is built.
  if (e.oMuestra) {
    // The values, and the strata shuffled for each key.
    const std::uint64_t iBytes = *e.oMuestra * (4 * e.oVariaciones.size() + 8);
    if (Resultado x =
            CabeElDiseno("--sample " + std::to_string(*e.oMuestra), iBytes, MemoriaDisponible());
        !x.Bien()) {
      return x;
    }
    std::string sError;
    // With no design seed given, 0 is used, a fixed seed and not one that changes from run to run.
    std::optional<Diseno> o =
        MuestraLatina(e.oVariaciones, *e.oMuestra, e.oSemillaDiseno.value_or(0), sError);
    if (!o) return Fallo(Estado::kRechazado, "--sample", sError);
    d = std::move(*o);
    return {};
  }
  d = Diseno::Rejilla(e.oVariaciones);
  return {};
}

}  // namespace quimeral::lab
