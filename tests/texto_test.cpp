/*
 * Checks substring helpers at their edges: positions count from 1, both ends are included, and
 * whatever lies past the end is cut off.
 */
#include "common/texto.h"

#include <gtest/gtest.h>

namespace quimeral {
namespace {

TEST(Texto, CopiasCuentanDesdeUno) {
  EXPECT_EQ(Izquierda("abcdef", 3), "abc");
  EXPECT_EQ(Izquierda("ab", 5), "ab");
  EXPECT_EQ(Izquierda("ab", 0), "");
  // Derecha takes a starting position, not a length: from the 3rd character on, "abcdef" leaves
  // "cdef".
  EXPECT_EQ(Derecha("abcdef", 3), "cdef");
  EXPECT_EQ(Derecha("abc", 4), "");
  EXPECT_EQ(Derecha("abc", 9), "");
  EXPECT_EQ(Medio("abcdef", 2, 4), "bcd");
  EXPECT_EQ(Medio("abcdef", 5, 9), "ef");
  EXPECT_EQ(Medio("abcdef", 4, 3), "");
  EXPECT_EQ(Medio("abc", 7, 9), "");
}

}  // namespace
}  // namespace quimeral
