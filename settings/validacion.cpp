#include "settings/validacion.h"

#include <algorithm>
#include <cstdint>

namespace quimeral {

namespace {

std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Difference of two settings as the world computes it: 32-bit, wrapping.
std::uint32_t Span(std::int32_t iMax, std::int32_t iMin) { return U(iMax) - U(iMin); }

std::string FueraDeRango(const Configuracion& c) {
  for (int k = 0; k < kNumClaves; ++k) {
    if (((c.iFueraDeRango >> k) & 1U) != 0) {
      return std::string(kClaves[static_cast<std::size_t>(k)].sNombre) +
             ": el valor esta fuera del rango de 32 bits con signo "
             "(-2147483648 a 2147483647)";
    }
  }
  return {};
}

std::string ReglasAmbientes(const Configuracion& c) {
  if (U(c.iTotalAmb) == 0) return {};
  if (Span(c.iXmax, c.iXmin) < 2) {
    return "iXmax, iXmin: con iTotalAmb mayor que 0, iXmax - iXmin debe valer al menos 2";
  }
  if (Span(c.iYmax, c.iYmin) < 2) {
    return "iYmax, iYmin: con iTotalAmb mayor que 0, iYmax - iYmin debe valer al menos 2";
  }
  if (U(c.iLongExprAmb) >= 50) {
    return "iLongExprAmb: con iTotalAmb mayor que 0, debe estar entre 0 y 49";
  }
  if (U(c.iProbN) + U(c.iProbX) + U(c.iProbY) + U(c.iProbP) != 100) {
    return "iProbN, iProbX, iProbY, iProbP: con iTotalAmb mayor que 0, deben sumar 100";
  }
  if (U(c.iProbP) > 99) {
    return "iProbP: con iTotalAmb mayor que 0, debe estar entre 0 y 99";
  }
  return {};
}

std::string ReglasTipos(const Configuracion& c) {
  if (U(c.iTotalTip) == 0) return {};
  if (U(c.iLongExprTip) >= 50) {
    return "iLongExprTip: con iTotalTip mayor que 0, debe estar entre 0 y 49";
  }
  if (U(c.iTipProbN) + U(c.iTipProbX) + U(c.iTipProbP) != 100) {
    return "iTipProbN, iTipProbX, iTipProbP: con iTotalTip mayor que 0, deben sumar 100";
  }
  if (U(c.iTipProbP) > 99) {
    return "iTipProbP: con iTotalTip mayor que 0, debe estar entre 0 y 99";
  }
  return {};
}

std::string ReglasMateriales(const Configuracion& c) {
  if (U(c.iTotalMat) == 0) return {};
  if (U(c.iTotalTip) == 0) {
    return "iTotalTip: con iTotalMat mayor que 0, debe ser mayor que 0";
  }
  if (Span(c.iXmax, c.iXmin) == 0) {
    return "iXmax, iXmin: con iTotalMat mayor que 0, deben ser distintos";
  }
  if (Span(c.iYmax, c.iYmin) == 0) {
    return "iYmax, iYmin: con iTotalMat mayor que 0, deben ser distintos";
  }
  return {};
}

std::string ReglasEspecies(const Configuracion& c) {
  if (U(c.iTotalEsp) == 0) return {};
  if (c.iTolVivoMin >= c.iTolVivoMax) {
    return "iTolVivoMin, iTolVivoMax: con iTotalEsp mayor que 0, iTolVivoMin debe ser "
           "menor que iTolVivoMax";
  }
  if (U(c.iTipMatEsp) == 0) return {};
  // A type is drawn as a remainder of a number below 32768, so no recipe can
  // hold more distinct types than that.
  if (U(c.iTipMatEsp) > std::min<std::uint32_t>(U(c.iTotalTip), 32768)) {
    return "iTipMatEsp: con iTotalEsp mayor que 0, no puede superar a iTotalTip ni a 32768";
  }
  if (U(c.iMaxMatTip) == 0) {
    return "iMaxMatTip: con iTotalEsp e iTipMatEsp mayores que 0, debe ser distinto de 0";
  }
  return {};
}

std::string ReglasOrganismos(const Configuracion& c) {
  if (U(c.iTotalOrg) != 0 && U(c.iTotalEsp) == 0) {
    return "iTotalEsp: con iTotalOrg mayor que 0, debe ser mayor que 0";
  }
  return {};
}

}  // namespace

std::string ValidarConfiguracion(const Configuracion& oConfig) {
  for (auto* pRegla : {&FueraDeRango, &ReglasAmbientes, &ReglasTipos, &ReglasMateriales,
                       &ReglasEspecies, &ReglasOrganismos}) {
    std::string sMotivo = pRegla(oConfig);
    if (!sMotivo.empty()) return sMotivo;
  }
  return {};
}

}  // namespace quimeral
