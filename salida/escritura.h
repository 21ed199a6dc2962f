// Writing to a descriptor, all of a text or nothing more: again after a
// write cut short or interrupted by a signal, and, on a descriptor that
// does not wait (O_NONBLOCK, as a caller may hand over standard output),
// after waiting until it takes more.
#pragma once

#include <cstddef>
#include <string_view>

namespace quimeral {

// 0 once all of sTexto went out; else the system's error number of the
// write that failed, with iEscritos saying how much went out before it.
int EscribirTodo(int iDescriptor, std::string_view sTexto, std::size_t& iEscritos);

}  // namespace quimeral
