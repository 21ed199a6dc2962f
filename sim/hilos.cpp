#include "sim/hilos.h"

#include <exception>
#include <thread>
#include <vector>

namespace quimeral {

void EnHilos(std::size_t iHilos, const std::function<void()>& Trabajar) {
  std::vector<std::thread> oHilos;
  for (std::size_t h = 1; h < iHilos; ++h) {
    try {
      oHilos.emplace_back(Trabajar);
    } catch (const std::exception&) {  // no thread, or no room for one
      break;                           // the threads started so far do the rest
    }
  }
  Trabajar();
  for (std::thread& oHilo : oHilos) oHilo.join();
}

}  // namespace quimeral
