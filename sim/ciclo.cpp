// What a cycle computes at a point: the summed value of the environments.
#include "sim/mundo.h"

namespace quimeral {

float Mundo::ValorAmbientes(std::uint32_t x, std::uint32_t y, float* fTrabajo,
                            std::uint8_t& bFallo) const {
  // Single-precision additions in environment order. The sum starts at +0
  // and can never become -0 (in round-to-nearest, a sum is -0 only when both
  // addends are), and s + +0 == s for every other s, NaN included: so the
  // +0 of an environment that does not hold the point can be left out.
  float fSuma = 0.0F;
  if (oIndice_.Listo()) {
    for (const std::uint32_t e : oIndice_.Candidatos(x, y)) {
      fSuma += pAmbientes[e].Valor(x, y, fTrabajo, bFallo);
    }
    return fSuma;
  }
  for (std::uint32_t e = 0; e < iNumAmbientes; ++e) {
    fSuma += pAmbientes[e].Valor(x, y, fTrabajo, bFallo);
  }
  return fSuma;
}

}  // namespace quimeral
