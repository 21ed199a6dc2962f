// A fixed-size array of plain records taken from the heap without throwing:
// Reservar reports a size that cannot be represented or a block that cannot
// be had, and every element starts with all its bytes zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>

#include "common/invariante.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quimeral {

template <typename T>
class Arreglo {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "Arreglo holds plain records only");

 public:
  // Replaces the contents by n zeroed elements; false (and empty) when the
  // block cannot be had. Zero elements always succeed.
  bool Reservar(std::size_t n) {
    Liberar();
    if (n == 0) return true;
    // calloc refuses a product that overflows; large blocks are mapped
    // lazily, so untouched elements cost no memory.
    void* p = std::calloc(n, sizeof(T));
    if (p == nullptr) return false;
    pDatos_.reset(static_cast<T*>(p));
    iTamano_ = n;
    return true;
  }

  // Keeps the first min(n, size()) elements; new ones start zeroed. False,
  // with the contents unchanged, when a larger block cannot be had.
  bool Redimensionar(std::size_t n) {
    if (n == iTamano_) return true;
    if (n == 0) {
      Liberar();
      return true;
    }
    if (n > SIZE_MAX / sizeof(T)) return false;
    void* p = std::realloc(pDatos_.get(), n * sizeof(T));
    if (p == nullptr) {
      if (n > iTamano_) return false;
      iTamano_ = n;  // a smaller block that cannot move stays as it is
      return true;
    }
    (void)pDatos_.release();
    pDatos_.reset(static_cast<T*>(p));
    if (n > iTamano_) std::memset(pDatos_.get() + iTamano_, 0, (n - iTamano_) * sizeof(T));
    iTamano_ = n;
    return true;
  }

  // Asks the system to back the block with large pages where it can: a
  // block filled at once then takes far fewer page faults. Only a hint.
  void PreferirPaginasGrandes() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kPagina = std::size_t{1} << 21;
    // The whole large pages inside the block, found by offsets from its start.
    char* const pInicio = reinterpret_cast<char*>(pDatos_.get());
    const std::size_t iBytes = iTamano_ * sizeof(T);
    const std::size_t iDesde =
        (kPagina - reinterpret_cast<std::uintptr_t>(pInicio) % kPagina) % kPagina;
    if (iBytes <= iDesde) return;
    const std::size_t iLargo = (iBytes - iDesde) / kPagina * kPagina;
    if (iLargo > 0) madvise(pInicio + iDesde, iLargo, MADV_HUGEPAGE);
#endif
  }

  void Liberar() {
    pDatos_.reset();
    iTamano_ = 0;
  }

  T& operator[](std::size_t i) {
    QUIMERAL_INVARIANTE(i < iTamano_, "an index within the array");
    return pDatos_.get()[i];
  }
  const T& operator[](std::size_t i) const {
    QUIMERAL_INVARIANTE(i < iTamano_, "an index within the array");
    return pDatos_.get()[i];
  }
  T* data() { return pDatos_.get(); }
  const T* data() const { return pDatos_.get(); }
  std::size_t size() const { return iTamano_; }
  std::span<T> Todo() { return {pDatos_.get(), iTamano_}; }
  std::span<const T> Todo() const { return {pDatos_.get(), iTamano_}; }

 private:
  struct Soltar {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, Soltar> pDatos_;
  std::size_t iTamano_ = 0;
};

}  // namespace quimeral
