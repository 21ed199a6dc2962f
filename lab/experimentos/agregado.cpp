/*
 * Gathers the rows of one point into counts and sums, and turns them into a CSV row, picture
 * figures or sensitivity responses on request. Anotar is the only way in; the rest read what it
 * has added up and can be called at any moment. Under a target the first kPiloto rows go to a
 * separate count, which decides how many runs to ask for and stays out of the figures.
 */
#include "lab/experimentos/agregado.h"

namespace quimeral::lab {

namespace {

// Writes its comma first, so a missing value still leaves an empty column in place.
void Campo(std::string& s, const std::optional<double>& o) {
  s += ',';
  if (o) AgregarDecimal(s, *o);
}

}  // namespace

// The columns must stay in the order Fila writes them.
std::string CabeceraDeAgregado(const std::vector<std::string>& sClaves) {
  std::string s = "point,";
  for (const std::string& c : sClaves) s += c + ",";
  return s +
         "status,runs,never_end,never_end_low,never_end_high,ends_after_mean,ends_after_sd,"
         "ends_after_low,ends_after_high,assembled_mean,immortal_mean,longest_life_mean,"
         "ends_after_runs,planned_runs,target\n";
}

namespace {

// A run without oFinal never ended: it counts in the share but adds nothing to the mean length.
void Contar(Cuentas& c, const Figuras& r) {
  ++c.iCorridas;
  if (r.oFinal) {
    c.oFinales.Anotar(*r.oFinal);
  } else {
    ++c.iEternas;
  }
}

}  // namespace

void Agregado::Anotar(const FilaDeCorrida& f) {
  // Counted before the status is looked at, so a refused row also uses up one of the pilot's
  // places.
  ++iFilas_;
  switch (f.eEstado) {
    case Estado::kRechazado: bRechazado_ = true; break;
    case Estado::kSinMemoria: bSinMemoria_ = true; break;
    case Estado::kTerminado: {
      const Figuras& r = f.oFiguras;
      if (oObjetivo_ && iFilas_ <= kPiloto) {
        Contar(oPiloto_, r);
        break;
      }
      Contar(oTodas_, r);
      iArmados_ += r.iArmados;
      iInmortales_ += r.iInmortales;
      // Runs without a longest life are left out of both sum and divisor, so they don't pull the
      // mean down.
      if (r.oVidaMasLarga) {
        ++iConVida_;
        iVidas_ += *r.oVidaMasLarga;
      }
      break;
    }
    case Estado::kArchivoIlegible:  // no row says these
    case Estado::kSalidaFallida: break;
  }
}

std::optional<std::uint64_t> Agregado::Pedidas() const {
  if (!oObjetivo_ || iFilas_ < kPiloto) return std::nullopt;
  return CorridasPedidas(*oObjetivo_, oPiloto_);
}

CifrasDePunto Agregado::Cifras() const {
  CifrasDePunto c;
  // With no good run the defaults go back, before anything is divided by zero.
  c.bCorrio = oTodas_.iCorridas > 0;
  if (!c.bCorrio) return c;
  const Intervalo w = Wilson(oTodas_.iEternas, oTodas_.iCorridas);
  c.fNunca = static_cast<double>(oTodas_.iEternas) / static_cast<double>(oTodas_.iCorridas);
  c.fNuncaBajo = w.fBajo;
  c.fNuncaAlto = w.fAlto;
  c.oMedia = oTodas_.oFinales.Media();
  if (const std::optional<Intervalo> t = IntervaloT()) {
    c.oBajo = t->fBajo;
    c.oAlto = t->fAlto;
  }
  return c;
}

ValoresDeRespuesta Agregado::Respuestas() const {
  const std::uint64_t n = oTodas_.iCorridas;
  // Stricter than Fila and Cifras, which still give figures from the good runs when others failed.
  if (bRechazado_ || bSinMemoria_ || n == 0) return {};
  return {static_cast<double>(oTodas_.iEternas) / static_cast<double>(n), oTodas_.oFinales.Media(),
          Media(iArmados_, n), Media(iInmortales_, n),
          iConVida_ > 0 ? std::optional(Media(iVidas_, iConVida_)) : std::nullopt};
}

std::string Agregado::Fila(std::uint64_t iPunto, const std::vector<std::int32_t>& oValores) const {
  std::string s = std::to_string(iPunto) + ",";
  for (const std::int32_t v : oValores) s += std::to_string(v) + ",";
  // A refusal outranks a lack of memory when a point has had both.
  const Estado e = bRechazado_    ? Estado::kRechazado
                   : bSinMemoria_ ? Estado::kSinMemoria
                                  : Estado::kTerminado;
  s += NombreDeEstado(e);
  s += ',';
  const std::uint64_t n = oTodas_.iCorridas;
  s += std::to_string(n);
  if (n == 0) {
    // No figures; what the pilot asked for, if it got that far.
    const std::optional<std::uint64_t> oPedidas = Pedidas();
    // Eleven commas open the empty columns from never_end to ends_after_runs, and the twelfth
    // opens planned_runs; the last one leaves target empty.
    return s + std::string(12, ',') + (oPedidas ? std::to_string(*oPedidas) : "") + ",\n";
  }
  const Intervalo oEternas = Wilson(oTodas_.iEternas, n);
  const Momentos& m = oTodas_.oFinales;
  Campo(s, static_cast<double>(oTodas_.iEternas) / static_cast<double>(n));
  Campo(s, oEternas.fBajo);
  Campo(s, oEternas.fAlto);
  const std::optional<Intervalo> oT = IntervaloT();
  Campo(s, m.Media());
  Campo(s, m.Desviacion());
  Campo(s, oT ? std::optional(oT->fBajo) : std::nullopt);
  Campo(s, oT ? std::optional(oT->fAlto) : std::nullopt);
  Campo(s, Media(iArmados_, n));
  Campo(s, Media(iInmortales_, n));
  Campo(s, iConVida_ > 0 ? std::optional(Media(iVidas_, iConVida_)) : std::nullopt);
  s += ',';
  // The runs behind the mean and its interval: with 12 runs of which 3 never end, never_end is
  // 0.25 and this is 9.
  s += std::to_string(m.Cuantos());
  s += ',';
  if (oObjetivo_) {
    const std::optional<std::uint64_t> oPedidas = Pedidas();
    if (oPedidas) s += std::to_string(*oPedidas);
    s += ",";
    s += Meta(*oObjetivo_, oPedidas, oTodas_);
  } else {
    s += ",";
  }
  return s + "\n";
}

}  // namespace quimeral::lab
