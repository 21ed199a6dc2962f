/*
 * Runs ValidarConfiguracion on variations of one sound world and checks what it accepts and what
 * it refuses. Each case of the table starts from Valida(), applies its change and, if a refusal is
 * due, looks for the key names in the lines returned and for their exact number. Many cases sit on
 * either side of a limit, or break one rule while keeping its neighbours satisfied, so that the
 * line can only come from the rule meant. The last test compares whole messages, values and order
 * included.
 */
#include "settings/validacion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "settings/configuracion.h"

namespace quimeral {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// A sound world with every stage in use.
Configuracion Valida() {
  // The cases lean on these values without repeating them: setting iYmin to 99 makes a height of 1
  // only because iYmax is 100 here. Changing one can make a case test another rule, or none.
  Configuracion c;
  c.iXmin = 0;
  c.iYmin = 0;
  c.iXmax = 100;
  c.iYmax = 100;
  c.iTotalAmb = 10;
  c.iTotalTip = 5;
  c.iTotalMat = 300;
  c.iTotalEsp = 4;
  c.iTotalOrg = 20;
  c.iLongExprAmb = 20;
  // The four shares add up to exactly 100: 40 + 25 + 25 + 10.
  c.iProbN = 40;
  c.iProbX = 25;
  c.iProbY = 25;
  c.iProbP = 10;
  c.iLongExprTip = 14;
  // These three add up to 100 as well: 50 + 40 + 10.
  c.iTipProbN = 50;
  c.iTipProbX = 40;
  c.iTipProbP = 10;
  c.iTipMatEsp = 3;
  c.iMaxMatTip = 4;
  c.iTolVivoMin = -10;
  c.iTolVivoMax = 10;
  return c;
}

// One row of the table: a change to the sound world and the answer expected. An empty list of keys
// means acceptance, and iLineas is then not looked at.
struct CasoValidacion {
  const char* sNombre;
  std::function<void(Configuracion&)> Cambiar;  // applied to Valida()
  std::vector<const char*> sClaves;             // keys the refusal names; empty: accepted
  std::size_t iLineas = 1;                      // broken rules, when refused
};

// GoogleTest finds this by the argument's namespace and prints the case by name; otherwise it
// would dump the struct's bytes.
void PrintTo(const CasoValidacion& oCaso, std::ostream* os) { *os << oCaso.sNombre; }

// Empty on purpose: it only ties the parameter type to TEST_P.
class Validacion : public testing::TestWithParam<CasoValidacion> {};

TEST_P(Validacion, RechazaOAcepta) {
  const CasoValidacion& oCaso = GetParam();
  Configuracion c = Valida();
  oCaso.Cambiar(c);
  const std::vector<std::string> sMotivos = ValidarConfiguracion(c);
  if (oCaso.sClaves.empty()) {
    // Comparing with an empty vector, rather than asking for empty(), makes a failure print the
    // unwanted reasons.
    EXPECT_EQ(sMotivos, std::vector<std::string>{});
    return;
  }
  // The count catches a rule that fires besides the one meant, which the search for keys below
  // would miss.
  ASSERT_EQ(sMotivos.size(), oCaso.iLineas) << testing::PrintToString(sMotivos);
  std::string sTodo;
  // The keys may be spread over several lines, so they are searched in all of them joined; the bar
  // keeps a name from being formed across two lines.
  for (const std::string& s : sMotivos) sTodo += s + '|';
  for (const char* sClave : oCaso.sClaves)
    EXPECT_NE(sTodo.find(sClave), std::string::npos) << sClave;
  // Lines of plain ASCII.
  for (const std::string& sMotivo : sMotivos) {
    EXPECT_FALSE(sMotivo.empty());
    for (const char ch : sMotivo) {
      // Also rules out line breaks and tabs. A byte above 127 fails whether char is signed
      // (negative, so under 32) or unsigned.
      EXPECT_TRUE(ch >= 32 && ch < 127)
          << "character " << static_cast<int>(ch) << " in " << sMotivo;
    }
  }
}

using C = Configuracion&;

// The lambda at the end turns sNombre into the test's name, so each one must be unique and made of
// letters and digits, with no spaces.
INSTANTIATE_TEST_SUITE_P(
    Casos, Validacion,
    testing::Values(
        CasoValidacion{"MundoDeEjemplo", [](C) {}, {}},
        CasoValidacion{"TodoCero", [](C c) { c = Configuracion{}; }, {}},

        // Any value that lay outside the 32-bit range.
        CasoValidacion{"FueraDeRango",
                       [](C c) {
                         c.iTolVivoMin = kMin;
                         // The setting itself can only hold 32 bits, so the reader's overflow
                         // travels in this mask, one bit for each key: bit 20 is iTolVivoMin. The
                         // band from kMin to 10 is sound, which leaves the mask as the only ground
                         // for refusal.
                         c.iFueraDeRango = std::uint32_t{1} << 20;
                       },
                       {"iTolVivoMin"}},
        CasoValidacion{"FueraDeRangoEnMundoVacio",
                       [](C c) {
                         // With every count at 0 no stage's rules apply, yet the mask, here bit 12
                         // for iProbY, is still enough to refuse.
                         c = Configuracion{};
                         c.iProbY = kMax;
                         c.iFueraDeRango = std::uint32_t{1} << 12;
                       },
                       {"iProbY"}},
        CasoValidacion{"LimitesDe32BitsAceptados",
                       [](C c) {
                         // The same extreme value as in the first range case, but with no bit set:
                         // the ends of the range are valid.
                         c.iTolVivoMin = kMin;
                         c.iTolVivoMax = kMax;
                       },
                       {}},

        // Environments: both spans at least 2, wrapping as 32 bits.
        CasoValidacion{"AnchoDe1", [](C c) { c.iXmax = 1; }, {"iXmax", "iXmin"}},
        CasoValidacion{"AnchoDe2", [](C c) { c.iXmax = 2; }, {}},
        // Too narrow for environments and no width at all for materials.
        CasoValidacion{"AnchoNulo", [](C c) { c.iXmin = c.iXmax; }, {"iXmax", "iXmin"}, 2},
        CasoValidacion{"AltoDe1", [](C c) { c.iYmin = 99; }, {"iYmax", "iYmin"}},
        CasoValidacion{"AltoDe2", [](C c) { c.iYmin = 98; }, {}},
        CasoValidacion{"AnchoDe2AlDarLaVuelta",
                       [](C c) {
                         // The span is iXmax - iXmin modulo 2^32: from 2147483647 to -2147483647
                         // it is 2, just enough.
                         c.iXmin = kMax;
                         c.iXmax = kMin + 1;
                       },
                       {}},
        CasoValidacion{"AnchoDe1AlDarLaVuelta",
                       [](C c) {
                         // One step less than the case above: the wrapped span is 1.
                         c.iXmin = kMax;
                         c.iXmax = kMin;
                       },
                       {"iXmax", "iXmin"}},
        CasoValidacion{"LimitesInvertidosYNegativos",
                       [](C c) {
                         // Upper bounds below the lower ones are accepted, since the spans wrap:
                         // -100 reads as 4294967196 and -293 as 4294967003, both over 2.
                         c.iXmin = 50;
                         c.iXmax = -50;
                         c.iYmin = -7;
                         c.iYmax = -300;
                       },
                       {}},
        CasoValidacion{"LargoDeFormulaAmb50", [](C c) { c.iLongExprAmb = 50; }, {"iLongExprAmb"}},
        CasoValidacion{"LargoDeFormulaAmb49", [](C c) { c.iLongExprAmb = 49; }, {}},
        CasoValidacion{
            "LargoDeFormulaAmbNegativo", [](C c) { c.iLongExprAmb = -1; }, {"iLongExprAmb"}},
        CasoValidacion{"PartesAmbSuman101",
                       [](C c) { c.iProbN = 41; },
                       {"iProbN", "iProbX", "iProbY", "iProbP"}},
        CasoValidacion{"PartesAmbSuman99",
                       [](C c) { c.iProbP = 9; },
                       {"iProbN", "iProbX", "iProbY", "iProbP"}},
        CasoValidacion{"PartesAmbNegativasQueSuman100",
                       [](C c) {
                         // 70 - 5 + 25 + 10 = 100. Only the sum is checked for iProbN, iProbX and
                         // iProbY, not the sign of each.
                         c.iProbX = -5;
                         c.iProbN = 70;
                       },
                       {}},
        CasoValidacion{"PartesAmbQueDanLaVueltaA100",
                       [](C c) {
                         // The sum wraps too: twice 2147483647 is -2 in 32 bits, and -2 + 50 + 52
                         // = 100.
                         c.iProbN = kMax;
                         c.iProbX = kMax;
                         c.iProbY = 50;
                         c.iProbP = 52;
                       },
                       {}},
        CasoValidacion{"ParentesisAmb100",
                       [](C c) {
                         // The others go to 0 to keep the sum at 100, so the refusal comes from
                         // the limit of 99 on iProbP alone.
                         c.iProbN = c.iProbX = c.iProbY = 0;
                         c.iProbP = 100;
                       },
                       {"iProbP"}},
        CasoValidacion{"ParentesisAmb99",
                       [](C c) {
                         c.iProbN = 1;
                         c.iProbX = c.iProbY = 0;
                         c.iProbP = 99;
                       },
                       {}},
        CasoValidacion{"ParentesisAmbNegativo",
                       [](C c) {
                         // 51 + 25 + 25 - 1 = 100: the sum holds and only the lower limit of
                         // iProbP is broken.
                         c.iProbP = -1;
                         c.iProbN = 51;
                       },
                       {"iProbP"}},
        CasoValidacion{"SinAmbientesNadaDeAmbientesSeExige",
                       [](C c) {
                         // Every environment setting below is out of its limits, but none is
                         // looked at once there are no environments. The plane of 1 by 1 still
                         // serves the 300 materials.
                         c.iTotalAmb = 0;
                         c.iXmax = 1;
                         c.iYmin = 99;
                         c.iLongExprAmb = 1000;
                         c.iProbN = c.iProbX = c.iProbY = 0;
                         c.iProbP = 500;
                       },
                       {}},
        CasoValidacion{"CantidadNegativaCuentaComoMuchos",
                       [](C c) {
                         // Counts are tested against 0, not for being positive: -1 stands for
                         // 4294967295 environments, so their rules apply. A width of 1 is enough
                         // for materials, hence a single line.
                         c.iTotalAmb = -1;
                         c.iXmax = 1;
                       },
                       {"iXmax", "iXmin"}},

        // Material types.
        CasoValidacion{"LargoDeFormulaTip50", [](C c) { c.iLongExprTip = 50; }, {"iLongExprTip"}},
        CasoValidacion{"LargoDeFormulaTip49", [](C c) { c.iLongExprTip = 49; }, {}},
        CasoValidacion{"PartesTipSuman101",
                       [](C c) { c.iTipProbX = 41; },
                       {"iTipProbN", "iTipProbX", "iTipProbP"}},
        CasoValidacion{"PartesTipNegativasQueSuman100",
                       [](C c) {
                         // -20 + 110 + 10 = 100; as with environments, a negative share passes if
                         // the sum holds.
                         c.iTipProbN = -20;
                         c.iTipProbX = 110;
                       },
                       {}},
        CasoValidacion{"ParentesisTip100",
                       [](C c) {
                         // Sum kept at 100, so only the limit of 99 on iTipProbP is broken.
                         c.iTipProbN = c.iTipProbX = 0;
                         c.iTipProbP = 100;
                       },
                       {"iTipProbP"}},
        CasoValidacion{"ParentesisTip99",
                       [](C c) {
                         c.iTipProbN = 1;
                         c.iTipProbX = 0;
                         c.iTipProbP = 99;
                       },
                       {}},
        CasoValidacion{"SinTiposNadaDeTiposSeExige",
                       [](C c) {
                         // Materials and recipes must go to 0 along with the types, because both
                         // have rules of their own that need types. The formula length of 50 and
                         // the shares, which add up to 147, are then ignored.
                         c.iTotalTip = 0;
                         c.iTotalMat = 0;
                         c.iTipMatEsp = 0;
                         c.iLongExprTip = 50;
                         c.iTipProbN = 7;
                         c.iTipProbP = 100;
                       },
                       {}},

        // Materials need types and a plane of at least one point each way.
        CasoValidacion{"MaterialesSinTipos",
                       [](C c) {
                         c.iTotalTip = 0;
                         // Without this the recipe of 3 types would exceed the 0 there are and add
                         // a second line.
                         c.iTipMatEsp = 0;
                       },
                       {"iTotalTip"}},
        CasoValidacion{"MaterialesConAnchoNulo",
                       [](C c) {
                         // No environments, so their minimum of 2 is silent and the null width
                         // gives one line, not the two of AnchoNulo.
                         c.iTotalAmb = 0;
                         c.iXmax = c.iXmin;
                       },
                       {"iXmax", "iXmin"}},
        CasoValidacion{"MaterialesConAltoNulo",
                       [](C c) {
                         c.iTotalAmb = 0;
                         // Equal bounds make a null height wherever they lie, negative or not.
                         c.iYmin = c.iYmax = -4;
                       },
                       {"iYmax", "iYmin"}},
        CasoValidacion{"MaterialesConAnchoYAltoDe1",
                       [](C c) {
                         // Materials ask only for a span other than 0, so 1 by 1 passes here
                         // though environments would refuse it.
                         c.iTotalAmb = 0;
                         c.iXmax = 1;
                         c.iYmin = 99;
                       },
                       {}},
        CasoValidacion{"SinMaterialesPlanoNulo",
                       [](C c) {
                         // With neither environments nor materials nothing uses the plane, and the
                         // 20 organisms do not ask for one.
                         c.iTotalAmb = 0;
                         c.iTotalMat = 0;
                         c.iXmax = c.iXmin;
                         c.iYmax = c.iYmin;
                       },
                       {}},

        // Species: a band to draw from, recipes that fit the types.
        CasoValidacion{"BandaVacia",
                       [](C c) { c.iTolVivoMin = c.iTolVivoMax; },
                       {"iTolVivoMin", "iTolVivoMax"}},
        CasoValidacion{"BandaDeUno", [](C c) { c.iTolVivoMin = c.iTolVivoMax - 1; }, {}},
        CasoValidacion{"BandaConSigno",
                       [](C c) {
                         // The band is compared with sign, unlike the spans: read as unsigned, -1
                         // would be the larger and this would pass.
                         c.iTolVivoMin = 0;
                         c.iTolVivoMax = -1;
                       },
                       {"iTolVivoMin", "iTolVivoMax"}},
        CasoValidacion{"BandaNegativa",
                       [](C c) {
                         // The mirror case: an unsigned comparison would refuse this band, which
                         // holds one value or more.
                         c.iTolVivoMin = -1;
                         c.iTolVivoMax = 0;
                       },
                       {}},
        CasoValidacion{"RecetaConMasTiposQueLosHay", [](C c) { c.iTipMatEsp = 6; }, {"iTipMatEsp"}},
        CasoValidacion{"RecetaConTodosLosTipos", [](C c) { c.iTipMatEsp = 5; }, {}},
        CasoValidacion{"RecetaDeMasDe32768Tipos",
                       [](C c) {
                         // There are types enough for the recipe, so the refusal comes from the
                         // fixed limit of 32768 and not from iTotalTip.
                         c.iTotalTip = 40000;
                         c.iTipMatEsp = 32769;
                       },
                       {"iTipMatEsp"}},
        CasoValidacion{"RecetaDe32768Tipos",
                       [](C c) {
                         c.iTotalTip = 40000;
                         // Exactly at the limit, which is included.
                         c.iTipMatEsp = 32768;
                       },
                       {}},
        CasoValidacion{"RecetaNegativa", [](C c) { c.iTipMatEsp = -1; }, {"iTipMatEsp"}},
        CasoValidacion{"CantidadPorTipoNula", [](C c) { c.iMaxMatTip = 0; }, {"iMaxMatTip"}},
        CasoValidacion{"CantidadPorTipoDe1", [](C c) { c.iMaxMatTip = 1; }, {}},
        CasoValidacion{"CantidadPorTipoNegativa", [](C c) { c.iMaxMatTip = -1; }, {}},
        CasoValidacion{"RecetaVaciaSinCantidad",
                       [](C c) {
                         // The largest amount for each type matters only if a recipe has types, so
                         // 0 is accepted here.
                         c.iTipMatEsp = 0;
                         c.iMaxMatTip = 0;
                       },
                       {}},
        CasoValidacion{"SinEspeciesNadaDeEspeciesSeExige",
                       [](C c) {
                         // The organisms have to go as well, since they need species. The inverted
                         // band, the recipe of 99 types out of 5 and the null amount then go
                         // unchecked.
                         c.iTotalEsp = 0;
                         c.iTotalOrg = 0;
                         c.iTolVivoMin = 10;
                         c.iTolVivoMax = -10;
                         c.iTipMatEsp = 99;
                         c.iMaxMatTip = 0;
                       },
                       {}},

        // Organisms need species.
        CasoValidacion{"OrganismosSinEspecies", [](C c) { c.iTotalEsp = 0; }, {"iTotalEsp"}},
        CasoValidacion{"SinOrganismosNiEspecies",
                       [](C c) {
                         // A world without species is sound as long as no organism asks for one.
                         c.iTotalEsp = 0;
                         c.iTotalOrg = 0;
                       },
                       {}},
        CasoValidacion{"CantidadesEnormes",
                       [](C c) {
                         // The counts have no upper limit in these rules: -1 is read as 4294967295
                         // organisms and is accepted.
                         c.iTotalOrg = -1;
                         c.iTotalMat = kMax;
                       },
                       {}}),
    [](const testing::TestParamInfo<CasoValidacion>& i) { return std::string(i.param.sNombre); });

// Every broken rule at once, each with the values read; the rules that only
// apply to non-empty recipes are left out when the recipes are empty.
TEST(Validacion, CadaReglaRotaConSusValores) {
  Configuracion c = Valida();
  c.iXmax = -2147483647;  // wraps: a width of 2147483649
  // A height of 1, one short of what environments need but enough for materials, so it gives a
  // single line.
  c.iYmin = 99;
  c.iLongExprAmb = -1;
  c.iProbP = 9;
  c.iLongExprTip = 50;
  // Again a sum of 100 with iTipProbP over its limit, so the types add one line for it and none
  // for the sum.
  c.iTipProbN = 0;
  c.iTipProbX = 0;
  c.iTipProbP = 100;
  // Read as unsigned, -3 is 4294967293 types: not 0, so the rules of types and materials see
  // plenty of them. The recipe of -1 is 4294967295 and exceeds even that.
  c.iTotalTip = -3;
  c.iTipMatEsp = -1;
  c.iMaxMatTip = 0;
  // Equal ends leave no value to draw, as the upper one is not part of the band.
  c.iTolVivoMin = 10;
  // This value also enters the sum of the shares: 40 + 25 + 2147483647 + 9 wraps to -2147483575,
  // the figure the message must show. The mask adds a line of its own and does not stop the other
  // rules.
  c.iProbY = kMax;
  c.iFueraDeRango = std::uint32_t{1} << 12;
  // The order is part of what is checked: the range first, then environments, types and species.
  // The wrapped width and the materials add nothing.
  EXPECT_EQ(ValidarConfiguracion(c),
            (std::vector<std::string>{
                "iProbY: the value is out of the signed 32-bit range (-2147483648 to 2147483647)",
                "iYmax - iYmin = 1 (iYmax = 100, iYmin = 99), must be at least 2 when iTotalAmb = "
                "10 is not 0",
                "iLongExprAmb = -1, must be between 0 and 49 when iTotalAmb = 10 is not 0",
                "iProbN + iProbX + iProbY + iProbP = -2147483575 (40 + 25 + 2147483647 + 9), must "
                "add up to 100 when iTotalAmb = 10 is not 0",
                "iLongExprTip = 50, must be between 0 and 49 when iTotalTip = -3 is not 0",
                "iTipProbP = 100, must be between 0 and 99 when iTotalTip = -3 is not 0",
                "iTolVivoMin = 10, iTolVivoMax = 10: iTolVivoMin must be less than iTolVivoMax "
                "when iTotalEsp = 4 is not 0",
                "iTipMatEsp = -1 (4294967295 unsigned), must not exceed iTotalTip = -3 (4294967293 "
                "unsigned) nor 32768 when iTotalEsp = 4 is not 0",
                "iMaxMatTip = 0, must not be 0 when iTotalEsp = 4 and iTipMatEsp = -1 are not 0",
            }));

  // Starts again from the sound world, for the rules the first half could not break at the same
  // time, as they need counts of 0.
  c = Valida();
  // One null width breaks two rules, that of environments and that of materials, and each writes
  // its own line.
  c.iXmin = c.iXmax = -6;
  c.iTotalTip = 0;
  c.iTipMatEsp = 0;
  c.iMaxMatTip = 0;
  // With no species the null amount and the empty recipe go unmentioned; only the 20 organisms
  // left without species are reported.
  c.iTotalEsp = 0;
  EXPECT_EQ(ValidarConfiguracion(c),
            (std::vector<std::string>{
                "iXmax - iXmin = 0 (iXmax = -6, iXmin = -6), must be at least 2 when iTotalAmb = "
                "10 is not 0",
                "iTotalTip = 0, must not be 0 when iTotalMat = 300 is not 0",
                "iXmax = iXmin = -6, must differ when iTotalMat = 300 is not 0",
                "iTotalEsp = 0, must not be 0 when iTotalOrg = 20 is not 0",
            }));
}

}  // namespace
}  // namespace quimeral
