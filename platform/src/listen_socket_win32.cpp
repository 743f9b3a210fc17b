/*
 * Claims the port exclusively: with SO_EXCLUSIVEADDRUSE set before bind, no other socket can bind
 * the same address and port, even with SO_REUSEADDR.
 */
#include <winsock2.h>

#include "common/errors.h"
#include "common/system_error_text.h"
#include "platform/listen_socket.h"

namespace platform {

void prepare_listen_socket(std::uintptr_t native_socket) {
  const BOOL on = TRUE;
  if (setsockopt(static_cast<SOCKET>(native_socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&on), sizeof on) == SOCKET_ERROR) {
    throw common::IoError(common::system_error_text(WSAGetLastError()));
  }
}

}  // namespace platform
