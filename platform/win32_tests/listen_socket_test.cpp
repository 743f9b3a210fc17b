// SO_EXCLUSIVEADDRUSE: once the collector holds its port, no other program
// can bind it, not even one that asks for address reuse.
#include "platform/listen_socket.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace platform {
namespace {

// Declared before the sockets in a test: destruction runs in reverse, so they are closed before
// WSACleanup.
struct Winsock {
  Winsock() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~Winsock() { WSACleanup(); }
};

struct Socket {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ~Socket() { closesocket(s); }
};

int bind_loopback(SOCKET s, u_short port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

TEST(WindowsListenSocket, ASecondBindOfTheExclusivePortIsRefusedEvenWithAddressReuse) {
  Winsock winsock;
  Socket first;
  // The exclusive option has to be set before bind to take effect.
  prepare_listen_socket(first.s);
  // Port 0 lets the system pick a free port, which getsockname then reports.
  ASSERT_EQ(bind_loopback(first.s, 0), 0);
  ASSERT_EQ(listen(first.s, 8), 0);
  sockaddr_in bound{};
  int length = sizeof bound;
  getsockname(first.s, reinterpret_cast<sockaddr*>(&bound), &length);
  const u_short port = ntohs(bound.sin_port);

  Socket reusing;
  const BOOL on = TRUE;
  // On Windows this option can otherwise let a socket bind a port that another one already holds.
  setsockopt(reusing.s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  EXPECT_EQ(bind_loopback(reusing.s, port), SOCKET_ERROR);

  // A second socket prepared the same way is refused too.
  Socket exclusive;
  prepare_listen_socket(exclusive.s);
  EXPECT_EQ(bind_loopback(exclusive.s, port), SOCKET_ERROR);
}

}  // namespace
}  // namespace platform
