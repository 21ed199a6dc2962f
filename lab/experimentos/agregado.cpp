#include "lab/experimentos/agregado.h"

namespace quimeral::lab {

namespace {

void Campo(std::string& s, const std::optional<double>& o) {
  s += ',';
  if (o) AgregarDecimal(s, *o);
}

}  // namespace

std::string CabeceraDeAgregado(const std::vector<std::string>& sClaves) {
  std::string s = "point,";
  for (const std::string& c : sClaves) s += c + ",";
  return s +
         "status,runs,never_end,never_end_low,never_end_high,ends_after_mean,ends_after_sd,"
         "ends_after_low,ends_after_high,assembled_mean,immortal_mean,longest_life_mean\n";
}

void Agregado::Anotar(const FilaDeCorrida& f) {
  switch (f.eEstado) {
    case EstadoDeCorrida::kRechazada: bRechazado_ = true; return;
    case EstadoDeCorrida::kSinMemoria: bSinMemoria_ = true; return;
    case EstadoDeCorrida::kBien: break;
  }
  const Figuras& r = f.oFiguras;
  ++iCorridas_;
  if (r.oFinal) {
    oFinales_.Anotar(*r.oFinal);
  } else {
    ++iEternas_;
  }
  iArmados_ += r.iArmados;
  iInmortales_ += r.iInmortales;
  if (r.oVidaMasLarga) {
    ++iConVida_;
    iVidas_ += *r.oVidaMasLarga;
  }
}

CifrasDePunto Agregado::Cifras() const {
  CifrasDePunto c;
  c.bCorrio = iCorridas_ > 0;
  if (!c.bCorrio) return c;
  const Intervalo w = Wilson(iEternas_, iCorridas_);
  c.fNunca = static_cast<double>(iEternas_) / static_cast<double>(iCorridas_);
  c.fNuncaBajo = w.fBajo;
  c.fNuncaAlto = w.fAlto;
  c.oMedia = oFinales_.Media();
  if (const std::optional<Intervalo> t = oFinales_.IntervaloT()) {
    c.oBajo = t->fBajo;
    c.oAlto = t->fAlto;
  }
  return c;
}

ValoresDeRespuesta Agregado::Respuestas() const {
  if (bRechazado_ || bSinMemoria_ || iCorridas_ == 0) return {};
  return {static_cast<double>(iEternas_) / static_cast<double>(iCorridas_), oFinales_.Media(),
          Media(iArmados_, iCorridas_), Media(iInmortales_, iCorridas_),
          iConVida_ > 0 ? std::optional(Media(iVidas_, iConVida_)) : std::nullopt};
}

std::string Agregado::Fila(std::uint64_t iPunto, const std::vector<std::int32_t>& oValores) const {
  std::string s = std::to_string(iPunto) + ",";
  for (const std::int32_t v : oValores) s += std::to_string(v) + ",";
  const EstadoDeCorrida e = bRechazado_    ? EstadoDeCorrida::kRechazada
                            : bSinMemoria_ ? EstadoDeCorrida::kSinMemoria
                                           : EstadoDeCorrida::kBien;
  s += NombreDeEstado(e);
  s += ',';
  s += std::to_string(iCorridas_);
  if (iCorridas_ == 0) return s + ",,,,,,,,,,\n";
  const Intervalo oEternas = Wilson(iEternas_, iCorridas_);
  Campo(s, static_cast<double>(iEternas_) / static_cast<double>(iCorridas_));
  Campo(s, oEternas.fBajo);
  Campo(s, oEternas.fAlto);
  const std::optional<Intervalo> oT = oFinales_.IntervaloT();
  Campo(s, oFinales_.Media());
  Campo(s, oFinales_.Desviacion());
  Campo(s, oT ? std::optional(oT->fBajo) : std::nullopt);
  Campo(s, oT ? std::optional(oT->fAlto) : std::nullopt);
  Campo(s, Media(iArmados_, iCorridas_));
  Campo(s, Media(iInmortales_, iCorridas_));
  Campo(s, iConVida_ > 0 ? std::optional(Media(iVidas_, iConVida_)) : std::nullopt);
  return s + "\n";
}

}  // namespace quimeral::lab
