#pragma once
// The address option of the collector's listening socket, set after the
// socket is created and before it is bound. Windows: SO_EXCLUSIVEADDRUSE, so
// that no other program can bind the port, with or without address reuse.
// POSIX: SO_REUSEADDR, which only allows binding over connections of an ended
// instance that linger in TIME_WAIT; a port that another socket listens on
// still refuses the bind.
#include <cstdint>

namespace platform {

// Fails with common::IoError.
void prepare_listen_socket(std::uintptr_t native_socket);

}  // namespace platform
