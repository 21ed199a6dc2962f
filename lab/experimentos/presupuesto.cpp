#include "lab/experimentos/presupuesto.h"

#include "sim/memoria.h"

namespace quimeral::lab {

Presupuesto::Presupuesto(std::optional<std::uint64_t> oDisponible, std::uint64_t iHilos)
    : oDisponible_(oDisponible), iHilos_(iHilos) {}

std::optional<std::string> Presupuesto::Falta(std::uint64_t iBytes) const {
  return FaltaDeMemoriaEn(iBytes, oDisponible_);
}

Presupuesto::Reserva::Reserva(Presupuesto& p, std::uint64_t iBytes) : p_(p), iBytes_(iBytes) {
  if (!p_.oDisponible_) return;
  std::unique_lock<std::mutex> l(p_.m_);
  // The threads' own share is counted once for all of them.
  const std::uint64_t iFijo = p_.iHilos_ * kMemoriaPorHilo;
  p_.c_.wait(l,
             [&] { return p_.iMundos_ == 0 || iFijo + p_.iEnUso_ + iBytes_ <= *p_.oDisponible_; });
  p_.iEnUso_ += iBytes_;
  ++p_.iMundos_;
}

Presupuesto::Reserva::~Reserva() {
  if (!p_.oDisponible_) return;
  {
    const std::lock_guard<std::mutex> l(p_.m_);
    p_.iEnUso_ -= iBytes_;
    --p_.iMundos_;
  }
  p_.c_.notify_all();
}

}  // namespace quimeral::lab
