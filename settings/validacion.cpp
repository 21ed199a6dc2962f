#include "settings/validacion.h"

#include <algorithm>
#include <cstdint>

#include "common/enteros.h"
#include "common/traduccion.h"
#include "random/azar.h"
#include "random/generador.h"

namespace quimeral {

namespace {

// A type is drawn as a remainder of a draw, so no recipe can hold more
// distinct types than there are draws.
constexpr std::uint32_t kTiposAlcanzables = kTopeAzar;
// Digits, letters and parentheses share the 100 symbols of an alphabet.
constexpr std::uint32_t kSimbolos = 100;
// One below kSimbolos, so a set of shares that sums to 100 still leaves at least one symbol that
// is not a parenthesis.
constexpr std::uint32_t kMaxParentesis = 99;

// Difference of two settings as the world computes it: 32-bit, wrapping.
std::uint32_t Span(std::int32_t iMax, std::int32_t iMin) { return SinSigno(iMax) - SinSigno(iMin); }

// The 64-bit parameter holds both a signed setting and an unsigned count without changing its
// value.
std::string N(std::int64_t v) { return std::to_string(v); }

// A value that is compared as an unsigned count: a negative one is shown
// with the count it stands for.
std::string Cuenta(std::int32_t v) {
  if (v >= 0) return N(v);
  return Tr("{0} ({1} unsigned)", v, SinSigno(v));
}

// Why a group of rules applies (" when iTotalAmb = 3 is not 0"), worded only
// when a rule is broken: every world is checked, and looking a message up in
// the catalog takes a lock that threads checking worlds at once would share.
struct Porque {
  const char* sClave;
  std::int32_t v;

  std::string Texto() const { return Tr(" when {0} = {1} is not 0", sClave, v); }
};

// The 32-bit sum of some settings, as the world adds them.
std::uint32_t Suma(std::initializer_list<std::int32_t> oValores) {
  std::uint32_t s = 0;
  for (const std::int32_t v : oValores) s += SinSigno(v);
  return s;
}

std::string Sumandos(std::initializer_list<std::int32_t> oValores) {
  std::string s;
  // N never returns an empty string, so an empty s marks the first term: 50, 20, 30 gives "50 + 20
  // + 30".
  for (const std::int32_t v : oValores) s += (s.empty() ? "" : " + ") + N(v);
  return s;
}

using Motivos = std::vector<std::string>;

void FueraDeRango(const Configuracion& c, Motivos& o) {
  for (int k = 0; k < kNumClaves; ++k) {
    if (((c.iFueraDeRango >> k) & 1U) != 0) {
      o.push_back(
          Tr("{0}: the value is out of the signed 32-bit range (-2147483648 to "
             "2147483647)",
             kClaves[static_cast<std::size_t>(k)].sNombre));
    }
  }
}

void Ancho(const char* sMax, std::int32_t iMax, const char* sMin, std::int32_t iMin,
           const Porque& oPorque, Motivos& o) {
  o.push_back(Tr("{0} - {1} = {2} ({0} = {3}, {1} = {4}), must be at least 2{5}", sMax, sMin,
                 Span(iMax, iMin), iMax, iMin, oPorque.Texto()));
}

// "iProbP = 120, must be between 0 and 99 ...".
std::string Entre(const char* sClave, std::int32_t v, std::uint32_t iMax, const Porque& oPorque) {
  return Tr("{0} = {1}, must be between 0 and {2}{3}", sClave, v, iMax, oPorque.Texto());
}

std::string NoCero(const char* sClave, const Porque& oPorque) {
  return Tr("{0} = 0, must not be 0{1}", sClave, oPorque.Texto());
}

void LargoDeFormula(const char* sClave, std::int32_t v, const Porque& oPorque, Motivos& o) {
  o.push_back(Entre(sClave, v, kMaxLongitudFormula, oPorque));
}

void Partes(const char* sClaves, std::initializer_list<std::int32_t> oValores,
            const Porque& oPorque, Motivos& o) {
  o.push_back(Tr("{0} = {1} ({2}), must add up to {3}{4}", sClaves,
                 static_cast<std::int32_t>(Suma(oValores)), Sumandos(oValores), kSimbolos,
                 oPorque.Texto()));
}

void ReglasAmbientes(const Configuracion& c, Motivos& o) {
  if (SinSigno(c.iTotalAmb) == 0) return;
  const Porque oPorque{"iTotalAmb", c.iTotalAmb};
  if (Span(c.iXmax, c.iXmin) < 2) Ancho("iXmax", c.iXmax, "iXmin", c.iXmin, oPorque, o);
  if (Span(c.iYmax, c.iYmin) < 2) Ancho("iYmax", c.iYmax, "iYmin", c.iYmin, oPorque, o);
  if (SinSigno(c.iLongExprAmb) > kMaxLongitudFormula)
    LargoDeFormula("iLongExprAmb", c.iLongExprAmb, oPorque, o);
  const auto oPartes = {c.iProbN, c.iProbX, c.iProbY, c.iProbP};
  if (Suma(oPartes) != kSimbolos) {
    Partes("iProbN + iProbX + iProbY + iProbP", oPartes, oPorque, o);
  }
  if (SinSigno(c.iProbP) > kMaxParentesis) {
    o.push_back(Entre("iProbP", c.iProbP, kMaxParentesis, oPorque));
  }
}

void ReglasTipos(const Configuracion& c, Motivos& o) {
  if (SinSigno(c.iTotalTip) == 0) return;
  const Porque oPorque{"iTotalTip", c.iTotalTip};
  if (SinSigno(c.iLongExprTip) > kMaxLongitudFormula)
    LargoDeFormula("iLongExprTip", c.iLongExprTip, oPorque, o);
  const auto oPartes = {c.iTipProbN, c.iTipProbX, c.iTipProbP};
  if (Suma(oPartes) != kSimbolos) Partes("iTipProbN + iTipProbX + iTipProbP", oPartes, oPorque, o);
  if (SinSigno(c.iTipProbP) > kMaxParentesis) {
    o.push_back(Entre("iTipProbP", c.iTipProbP, kMaxParentesis, oPorque));
  }
}

void ReglasMateriales(const Configuracion& c, Motivos& o) {
  if (SinSigno(c.iTotalMat) == 0) return;
  const Porque oPorque{"iTotalMat", c.iTotalMat};
  if (SinSigno(c.iTotalTip) == 0) o.push_back(NoCero("iTotalTip", oPorque));
  if (Span(c.iXmax, c.iXmin) == 0) {
    o.push_back(Tr("{0} = {1} = {2}, must differ{3}", "iXmax", "iXmin", c.iXmin, oPorque.Texto()));
  }
  if (Span(c.iYmax, c.iYmin) == 0) {
    o.push_back(Tr("{0} = {1} = {2}, must differ{3}", "iYmax", "iYmin", c.iYmin, oPorque.Texto()));
  }
}

void ReglasEspecies(const Configuracion& c, Motivos& o) {
  if (SinSigno(c.iTotalEsp) == 0) return;
  const Porque oPorque{"iTotalEsp", c.iTotalEsp};
  if (c.iTolVivoMin >= c.iTolVivoMax) {
    o.push_back(
        Tr("iTolVivoMin = {0}, iTolVivoMax = {1}: iTolVivoMin must be less than "
           "iTolVivoMax{2}",
           c.iTolVivoMin, c.iTolVivoMax, oPorque.Texto()));
  }
  // The recipe rules apply only to recipes that hold something.
  if (SinSigno(c.iTipMatEsp) == 0) return;
  if (SinSigno(c.iTipMatEsp) > std::min(SinSigno(c.iTotalTip), kTiposAlcanzables)) {
    o.push_back(Tr("iTipMatEsp = {0}, must not exceed iTotalTip = {1} nor {2}{3}",
                   Cuenta(c.iTipMatEsp), Cuenta(c.iTotalTip), kTiposAlcanzables, oPorque.Texto()));
  }
  if (SinSigno(c.iMaxMatTip) == 0) {
    o.push_back(
        Tr("iMaxMatTip = 0, must not be 0 when iTotalEsp = {0} and iTipMatEsp = {1} are "
           "not 0",
           c.iTotalEsp, c.iTipMatEsp));
  }
}

void ReglasOrganismos(const Configuracion& c, Motivos& o) {
  if (SinSigno(c.iTotalOrg) != 0 && SinSigno(c.iTotalEsp) == 0) {
    o.push_back(NoCero("iTotalEsp", Porque{"iTotalOrg", c.iTotalOrg}));
  }
}

}  // namespace

std::vector<std::string> ValidarConfiguracion(const Configuracion& oConfig) {
  Motivos oMotivos;
  // The order of this list is the order of the messages. A new group needs the same signature,
  // since the list deduces a single pointer type.
  for (auto* pRegla : {&FueraDeRango, &ReglasAmbientes, &ReglasTipos, &ReglasMateriales,
                       &ReglasEspecies, &ReglasOrganismos}) {
    pRegla(oConfig, oMotivos);
  }
  return oMotivos;
}

}  // namespace quimeral
