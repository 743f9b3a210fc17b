/*
 * Sets SO_REUSEADDR, which must happen before bind, so that a restart can take a port still held
 * by connections in TIME_WAIT.
 */
#include <sys/socket.h>

#include <cerrno>
#include <system_error>

#include "common/errors.h"
#include "platform/listen_socket.h"

namespace platform {

void prepare_listen_socket(std::uintptr_t native_socket) {
  const int on = 1;
  if (setsockopt(static_cast<int>(native_socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    throw common::IoError(std::error_code(errno, std::system_category()).message());
  }
}

}  // namespace platform
