// What leaves main: whatever the work throws becomes a line on standard
// error and a status, never an exception past main.
#include "lab/programa.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/resultados.h"

namespace quimeral::lab {
namespace {

// Runs each body through SinExcepciones and compares the status and the text with its row. A body
// that returns keeps its own status, 7 here, and prints nothing; bad_alloc and length_error share
// kSinMemoria but not their wording.
TEST(SinExcepciones, TodaExcepcionEsUnaLineaYUnEstado) {
  struct Caso {
    const char* sQue;
    // Lambdas that only throw spell out -> int: deduced as void, they would not convert to this
    // type.
    std::function<int()> fCuerpo;
    int iEstado;
    // Compared whole, final newline included, so extra output fails too.
    std::string sLinea;
  };
  const std::vector<Caso> oCasos = {
      {"sin error", [] { return 7; }, 7, ""},
      {"bad_alloc", []() -> int { throw std::bad_alloc(); }, Codigo(Estado::kSinMemoria),
       "quimeral: not enough memory: the memory the run asks for could not be reserved\n"},
      {"length_error", []() -> int { throw std::length_error("vector"); },
       Codigo(Estado::kSinMemoria),
       "quimeral: not enough memory: the run asks for more memory than fits\n"},
      {"runtime_error", []() -> int { throw std::runtime_error("roto"); },
       Codigo(Estado::kSalidaFallida), "quimeral: internal error: roto\n"},
      {"un entero", []() -> int { throw 42; }, Codigo(Estado::kSalidaFallida),
       "quimeral: internal error: an exception of unknown type\n"},
  };
  for (const Caso& c : oCasos) {
    // Capture starts before the call and ends at GetCapturedStderr, since gtest allows one capture
    // of standard error at a time.
    testing::internal::CaptureStderr();
    const int iEstado = SinExcepciones(c.fCuerpo);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.sLinea) << c.sQue;
    EXPECT_EQ(iEstado, c.iEstado) << c.sQue;
  }
}

}  // namespace
}  // namespace quimeral::lab
