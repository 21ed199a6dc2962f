// Invariants in the code: checked in the builds that check them (every one
// but release), where a broken one stops the program naming it, and not
// even evaluated in release builds.
#include "common/invariante.h"

#include <gtest/gtest.h>

#include "common/arreglo.h"
#include "tests/mundo_prueba.h"

namespace quimeral {
namespace {

#if defined(QUIMERAL_INVARIANTES)
constexpr bool kRevisadas = true;
#else
constexpr bool kRevisadas = false;
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUIMERAL_CON_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUIMERAL_CON_SANITIZER 1
#endif

TEST(Invariantes, RevisadasSalvoEnRelease) {
#if !defined(NDEBUG) || defined(QUIMERAL_CON_SANITIZER)
  EXPECT_TRUE(kRevisadas) << "a debug or sanitizer build that does not check the invariants";
#endif
  int iEvaluadas = 0;
  QUIMERAL_INVARIANTE((++iEvaluadas, true), "a condition that holds");
  EXPECT_EQ(iEvaluadas, kRevisadas ? 1 : 0);
}

TEST(InvariantesDeathTest, UnaRotaParaNombrandola) {
  if (!kRevisadas) GTEST_SKIP() << "this build does not check the invariants";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Arreglo<int> oTres;
  ASSERT_TRUE(oTres.Reservar(3));
  EXPECT_DEATH(oTres[3] = 1, "invariant broken: an index within the array");

  // Setup handed an organism of a species the world does not have.
  prueba::MundoPrueba p;
  prueba::Plano oPlano;
  oPlano.oTipos = {"x"};
  oPlano.oMateriales = {{0, 7, 7}};
  oPlano.oEspecies = {{3, 8, {{0, 1}}}};
  oPlano.iNumOrganismos = 1;
  ASSERT_NO_FATAL_FAILURE(prueba::Levantar(p, oPlano));
  EXPECT_DEATH(static_cast<void>(p.oEtapas.ArmarOrganismo(0, 1)),
               "invariant broken: an organism of the world, of a species of the world");
  EXPECT_EQ(p.oEtapas.ArmarOrganismo(0, 0), Retorno::kHecho);
}

}  // namespace
}  // namespace quimeral
