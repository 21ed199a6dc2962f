/*
 * Loops over write, advancing by what each call took, and waits in poll while the descriptor would
 * block.
 */
#include "salida/escritura.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quimeral {

int EscribirTodo(int iDescriptor, std::string_view sTexto, std::size_t& iEscritos) {
  iEscritos = 0;
  while (iEscritos < sTexto.size()) {
    const ssize_t n = write(iDescriptor, sTexto.data() + iEscritos, sTexto.size() - iEscritos);
    if (n > 0) {
      iEscritos += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return EIO;  // a write that takes nothing would loop for ever
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    pollfd oSondeo{iDescriptor, POLLOUT, 0};
    // There is no time limit; a wait cut short by a signal just leads back to write, which tells
    // whether there is room.
    if (poll(&oSondeo, 1, -1) < 0 && errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace quimeral
