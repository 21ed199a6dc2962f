#include "sim/mundo.h"

#include "random/azar.h"

namespace quimeral {

std::uint32_t Mundo::TiposPosibles() const {
  // Types are remainders of draws below kTopeAzar.
  return iNumTipos < kTopeAzar ? iNumTipos : kTopeAzar;
}

}  // namespace quimeral
