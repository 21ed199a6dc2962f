/*
 * Checks what a stopped experiment left against the plan it should belong to, and finds how much
 * can be kept. MismoManifiesto compares the settings; LeerRegistro walks the rows and their sums
 * side by side and moves the kept prefix on when a sum's end and hash both match the lines read
 * since the sum before. On a mismatch LineaCambiada makes the block's runs again to name the line
 * at fault. Registradas then reads rows back from the file, and Recortar cuts a file to a given
 * size.
 */
#include "lab/experimentos/reanudar.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "archivos/escriba.h"
#include "archivos/sumas.h"
#include "common/texto.h"
#include "common/traduccion.h"
#include "lab/experimentos/corrida.h"
#include "lab/experimentos/manifiesto.h"
#include "lab/experimentos/presupuesto.h"
#include "sim/memoria.h"

namespace quimeral::lab {

namespace {

Resultado Negar(const std::string& sRuta, const std::string& sPorque) {
  return Resultado::Fallo(Estado::kRechazado, "--resume " + sRuta + ": " + sPorque);
}

// Why what is at sRuta is no file to read text from; empty when it is one.
std::string NoEsArchivo(const std::string& sRuta) {
  if (std::string s = NoSeLee(sRuta); !s.empty()) return s;
  // stat follows links, so a link to a regular file passes. A FIFO is refused here, before an
  // fopen that could block waiting for a writer.
  struct stat oEstado {};
  if (stat(sRuta.c_str(), &oEstado) != 0 || !S_ISREG(oEstado.st_mode)) {
    return Tr("not a regular file");
  }
  return {};
}

// What row i of p is, for a message.
std::string Esperada(const Plan& p, std::uint64_t i) {
  return Tr("the row of run {0} is that of {1} with seed {2}", i, p.Nombre(p.Punto(i)),
            p.Semilla(i));
}

// Empty when sLinea is row i of p, written as this program writes it.
std::string DiferenciaDeFila(const Plan& p, std::uint64_t i, std::string_view sLinea) {
  // The plan's runs go from iDesde up to but not including iHasta, so a run past the end is
  // refused before its point and seed are asked for.
  if (i >= p.iHasta) {
    return Tr("one too many: the experiment has {0} runs", p.iHasta - p.iDesde);
  }
  const std::optional<FilaDeCorrida> f = LeerFila(sLinea, p.piCampos.size());
  // The row is parsed and written out again, so one that parses but is spelled in another way is
  // refused too. The line comes without its "\n", which is put back to compare.
  if (!f || TextoDeFila(*f) != std::string(sLinea) + "\n") {
    return Tr("not an experiment's row as they are written");
  }
  if (f->iPunto != p.Punto(i) || f->oFiguras.iSemilla != p.Semilla(i) ||
      f->oValores != p.Valores(f->iPunto)) {
    return Tr("not a row of this experiment ({0})", Esperada(p, i));
  }
  return {};
}

// The sums of a rows file, one write at a time, up to the last whole and
// sound one (a kill may cut the last).
class LectorDeSumas {
 public:
  explicit LectorDeSumas(const std::string& sRuta)
      : p_(std::fopen(sRuta.c_str(), "rb"), &std::fclose), oLineas_(p_.get()) {}
  bool Hay() const { return p_ != nullptr; }
  std::optional<Suma> Siguiente() {
    if (!p_ || bAcabado_) return std::nullopt;
    const std::optional<std::string_view> s = oLineas_.Siguiente();
    const std::optional<Suma> o = s ? LeerSuma(*s) : std::nullopt;
    // Ends must grow strictly from one sum to the next. The first line that is unreadable,
    // repeated or out of order ends the reading for good, even if good sums follow it.
    if (!o || o->iFin <= iUltimo_) {
      bAcabado_ = true;
      return std::nullopt;
    }
    iUltimo_ = o->iFin;
    return o;
  }
  // The bytes up to the end of the last sum given.
  std::uint64_t Fin() const { return oLineas_.Fin(); }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> p_;
  // Declared after p_ because it is built from p_.get().
  LectorDeLineas oLineas_;  // read only when p_ is open
  std::uint64_t iUltimo_ = 0;
  bool bAcabado_ = false;
};

// Why the write of lines oLineas (the first line iPrimera of the file) does
// not have its sum: the first whose run gives another row now, each run
// made again; a row that did not fit in memory then may fit now, so such a
// line is named only when no other differs.
std::string LineaCambiada(const Plan& p, std::uint64_t iPrimera,
                          const std::vector<std::string>& oLineas, const std::string& sSumas) {
  // Memory is measured afresh, so a run may fit now that did not fit when its row was written, or
  // the other way round.
  const Presupuesto oMemoria(MemoriaDisponible());
  std::string sDeMemoria;
  for (std::size_t k = 0; k < oLineas.size(); ++k) {
    const std::uint64_t iLinea = iPrimera + k;
    if (iLinea < 2) continue;  // the header, checked already
    const std::uint64_t i = p.iDesde + iLinea - 2;
    const std::uint64_t iPunto = p.Punto(i);
    const Corrida c = CorridaDe(p.ConfigDe(iPunto), p.Semilla(i), false, oMemoria);
    // A run that ends now in a state no row records gives nothing to compare with, so its line is
    // passed over.
    if (!EsEstadoDeFila(c.eEstado)) continue;
    const std::string sAhora = TextoDeFila({iPunto, p.Valores(iPunto), c.eEstado, c.oFiguras});
    if (sAhora == oLineas[k] + "\n") continue;
    std::string s =
        Tr("line {0}: its figures are not those written ({1}); its run gives '{2}': put the row "
           "back as it was, or start again (--overwrite): {3}",
           iLinea, sSumas, sAhora.substr(0, sAhora.size() - 1), oLineas[k].substr(0, 200));
    const std::optional<FilaDeCorrida> f = LeerFila(oLineas[k], p.piCampos.size());
    // A written out-of-memory row may differ just because memory did, so the first such line is
    // held back while the search goes on for a surer one.
    if (!f || f->eEstado != Estado::kSinMemoria) return s;
    if (sDeMemoria.empty()) sDeMemoria = s;
  }
  if (!sDeMemoria.empty()) return sDeMemoria;
  // Reached when no compared run gave another row: no single line can be blamed, so the whole
  // block is named.
  return Tr(
      "lines {0} to {1}: not those {2} summed as they were written (the rows or the sums "
      "changed); start again (--overwrite)",
      iPrimera, iPrimera + oLineas.size() - 1, sSumas);
}

// Says what the rows after the last sum cost: they are made again.
void AvisarSinSuma(const std::string& sRuta, const std::string& sSumas, bool bHaySumas,
                   std::uint64_t iFilas) {
  // Nothing is said when the last sum covers the last whole row.
  if (iFilas == 0) return;
  if (!bHaySumas) {
    std::fprintf(stderr, "quimeral: %s\n",
                 TrPlural("--resume {0}: has no {1}, which says its rows are those written: its "
                          "{2} row is made again ({2} run)",
                          "--resume {0}: has no {1}, which says its rows are those written: its "
                          "{2} rows are made again ({2} runs)",
                          iFilas, sRuta, sSumas, iFilas)
                     .c_str());
    return;
  }
  std::fprintf(stderr, "quimeral: %s\n",
               TrPlural("--resume {0}: its last {1} row is in no whole sum of {2} (a run "
                        "stopped, or a file cut, between two sums): it is made again ({1} run)",
                        "--resume {0}: its last {1} rows are in no whole sum of {2} (a run "
                        "stopped, or a file cut, between two sums): they are made again ({1} "
                        "runs)",
                        iFilas, sRuta, iFilas, sSumas)
                   .c_str());
}

}  // namespace

bool LeerPequeno(const std::string& sRuta, std::size_t iTope, std::string& sTexto,
                 std::string& sMotivo) {
  if (sMotivo = NoEsArchivo(sRuta); !sMotivo.empty()) return false;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> p(std::fopen(sRuta.c_str(), "rb"),
                                                          &std::fclose);
  if (!p) {
    sMotivo = std::strerror(errno);
    return false;
  }
  // One byte more than the limit is asked for, to tell a file at the limit from one past it: with
  // iTope 4, a file of 4 bytes reads as 4 and passes, while a longer one reads as 5 and is
  // refused.
  sTexto.assign(iTope + 1, '\0');
  sTexto.resize(std::fread(sTexto.data(), 1, sTexto.size(), p.get()));
  if (std::ferror(p.get()) != 0) {
    sMotivo = Tr("cannot read");
    return false;
  }
  if (sTexto.size() > iTope) {
    sMotivo = Tr("over {0} bytes", iTope);
    return false;
  }
  return true;
}

Resultado MismoManifiesto(const std::string& sSalida, const std::string& sManifiesto,
                          const std::string& sEste) {
  if (!Existe(sManifiesto)) {
    return Negar(sSalida, Tr("has no manifest ({0}), which says what experiment its rows are of",
                             sManifiesto));
  }
  std::string sGuardado;
  std::string sMotivo;
  if (!LeerPequeno(sManifiesto, kMaxManifiesto, sGuardado, sMotivo)) {
    return Negar(sSalida, Tr("its manifest {0}: {1}", sManifiesto, sMotivo));
  }
  // Looked for before the comparison, so that the message speaks of line ends and not of a setting
  // that differs.
  if (sGuardado.find('\r') != std::string::npos) {
    return Negar(sSalida, Tr("its manifest {0} has CRLF line ends (\\r\\n): it is not the one "
                             "written; turn them back into \\n",
                             sManifiesto));
  }
  if (const std::string s = DiferenciaDeManifiestos(sGuardado, sEste); !s.empty()) {
    return Negar(sSalida, Tr("holds rows of another experiment ({0} against this one: {1})",
                             sManifiesto, s));
  }
  return {};
}

// r describes the prefix confirmed by sums and changes at a matching sum alone, while iFilas
// counts the rows that agree with the plan. iHuella and oBloque cover just the lines since the
// last match and start again after it.
Resultado LeerRegistro(const std::string& sRuta, const std::string& sSumas, const Plan& p,
                       Registro& r) {
  r = Registro();
  if (const std::string s = NoEsArchivo(sRuta); !s.empty()) return Negar(sRuta, s);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(sRuta.c_str(), "rb"),
                                                          &std::fclose);
  if (!f) return Negar(sRuta, std::strerror(errno));
  LectorDeSumas oSumas(sSumas);
  std::optional<Suma> oSuma = oSumas.Siguiente();
  // The hash restarts from this value at the start of a block, as a sum covers one write and not
  // the file so far.
  std::uint64_t iHuella = kHuellaInicial;
  std::vector<std::string> oBloque;  // the lines of the write being checked
  std::uint64_t iFilas = 0;          // the rows read, each the next of p's
  LectorDeLineas l(f.get());
  const auto Mala = [&](const std::string& sPorque, std::string_view sLinea) {
    return Negar(sRuta,
                 Tr("line {0}: {1}: {2}", l.Numero(), sPorque, Escapado(sLinea.substr(0, 200))));
  };
  for (std::optional<std::string_view> s; (s = l.Siguiente());) {
    if (l.ConRetorno()) {
      return Mala(Tr("ends in \\r\\n (CRLF), and rows are written with \\n: turn its line "
                     "ends back into \\n"),
                  *s);
    }
    if (l.Numero() == 1) {
      if (std::string(*s) + "\n" != CabeceraDeFilas(p.oDiseno.Claves())) {
        return Mala(Tr("not the header of this experiment's rows"), *s);
      }
    } else if (const std::string sPorque = DiferenciaDeFila(p, p.iDesde + iFilas, *s);
               !sPorque.empty()) {
      return Mala(sPorque, *s);
    } else {
      // Counted after its check, so iDesde + iFilas is the run the next line must hold.
      ++iFilas;
    }
    // Such rows are still checked against the plan, so a foreign row after the last sum is refused
    // as well.
    if (!oSuma) continue;  // past the last sum: made again
    // The line is hashed first and then its "\n", which the reader took off, so the hash runs over
    // the bytes as they stand in the file.
    iHuella = Huella("\n", Huella(*s, iHuella));
    oBloque.emplace_back(*s);
    // No write is longer: the sums are of another file.
    const bool bLargo = l.Fin() - r.iFin > Escriba::kMayorEscritura;
    // Lines gather until the sum's end is reached. With a sum ending at byte 120, a line ending at
    // 90 goes on, one at 120 has its hash compared, and one at 130 is a mismatch whatever its
    // hash. The length bound keeps oBloque from growing to the size of the file.
    if (l.Fin() < oSuma->iFin && !bLargo) continue;
    if (l.Fin() != oSuma->iFin || iHuella != oSuma->iHuella) {
      return Negar(sRuta, LineaCambiada(p, l.Numero() + 1 - oBloque.size(), oBloque, sSumas));
    }
    r.bCabecera = true;
    r.iFilas = iFilas;
    r.iFin = l.Fin();
    // Taken before the next sum is read, since that read moves the reader on.
    r.iFinDeSumas = oSumas.Fin();
    iHuella = kHuellaInicial;
    oBloque.clear();
    oSuma = oSumas.Siguiente();
  }
  // The loop ends alike at the end of the file, at an overlong line and on a read error, so the
  // reader is asked which it was. The overlong line was not counted, hence the + 1.
  if (l.Larga()) {
    return Negar(sRuta,
                 Tr("line {0}: over {1} bytes: not a file of rows", l.Numero() + 1, kMaxLinea));
  }
  if (l.Error()) return Negar(sRuta, Tr("cannot read"));
  AvisarCortada("--resume " + sRuta, l);
  // With 10 rows read and the last sum ending after row 8, 2 are made again.
  r.iSinSuma = iFilas - r.iFilas;
  AvisarSinSuma(sRuta, sSumas, oSumas.Hay(), r.iSinSuma);
  return {};
}

Resultado Registradas::Abrir(const std::string& sRuta) {
  p_.reset(std::fopen(sRuta.c_str(), "rb"));
  if (!p_) return Negar(sRuta, std::strerror(errno));
  oLineas_.emplace(p_.get());
  // Skipped so that the first Siguiente gives a run. Abrir must have succeeded before Siguiente is
  // called, as oLineas_ is empty until then.
  static_cast<void>(oLineas_->Siguiente());  // the header
  return {};
}

std::optional<FilaDeCorrida> Registradas::Siguiente(std::size_t iClaves) {
  const std::optional<std::string_view> s = oLineas_->Siguiente();
  if (!s) return std::nullopt;
  // A line that does not parse gives none, just as the end of the file does.
  return LeerFila(*s, iClaves);
}

bool Existe(const std::filesystem::path& oRuta) {
  std::error_code ec;
  return std::filesystem::exists(oRuta, ec);
}

bool Recortar(const std::filesystem::path& oRuta, std::uint64_t iTamano, std::string& sMotivo) {
  std::error_code ec;
  // iTamano should not be past the file's end, because resize_file would then lengthen it with
  // zero bytes.
  std::filesystem::resize_file(oRuta, iTamano, ec);
  if (ec) sMotivo = ec.message();
  return !ec;
}

}  // namespace quimeral::lab
