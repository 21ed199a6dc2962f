#include "common/texto.h"

#include <gtest/gtest.h>

#include <string>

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

// Every byte a message quotes comes out as itself or escaped, never as a
// byte that cuts the line short, moves the cursor or reads as other text.
TEST(Texto, EscapadoMuestraCadaByte) {
  using namespace std::string_literals;
  const struct {
    std::string sTexto, sEscapado;
  } kCasos[] = {
      {"iTotalOrg=5", "iTotalOrg=5"},
      {"iTotal\0Org"s, "iTotal\\x00Org"},
      {"5\r\r", "5\\r\\r"},
      {"5\v", "5\\x0B"},
      {"5\f", "5\\x0C"},
      {"a\tb\n", "a\\tb\\x0A"},
      {"\x1B[2J", "\\x1B[2J"},  // a terminal's clear screen
      {"\x7F\xC3\xB1", "\\x7F\\xC3\\xB1"},
      {"C:\\x01", "C:\\x5Cx01"},  // a backslash cannot pass for an escape
      {"", ""},
  };
  for (const auto& c : kCasos) {
    EXPECT_EQ(Escapado(c.sTexto), c.sEscapado);
    EXPECT_EQ(Citado(c.sTexto), "'" + c.sEscapado + "'");
  }
}

}  // namespace
}  // namespace quimeral
