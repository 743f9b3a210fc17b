#pragma once
// What the local service grants one client, so that idle, slow or endless
// connections of a hostile local program cannot take it over: the page and
// the extension are always served.
#include <chrono>
#include <cstddef>

namespace replay_collector {

struct ServerLimits {
  // A request's head and body must have arrived this long after the
  // connection was accepted, else it is dropped without a reply. Generous
  // for a real browser.
  std::chrono::milliseconds request_time{30000};
  // Writing one reply may take this long; then the connection is closed.
  std::chrono::milliseconds reply_time{30000};
  // After the reply, what the client still sends is read for this long and
  // up to this many bytes, so that closing does not reset the reply away.
  std::chrono::milliseconds drain_time{2000};
  std::size_t drain_bytes = 1 << 20;
  // Connections served at once. When all places are taken and another
  // client waits, the oldest connection that is still reading its request
  // (or draining after its reply) is dropped for it; a route being served is
  // never dropped. Each place can hold a head of 100 lines of 64 KiB.
  std::size_t max_connections = 16;
  // When the system refuses to accept (descriptors or memory exhausted), the
  // loop waits this long before it tries again.
  std::chrono::milliseconds accept_pause{100};
  // The limits above are measured on the server's clock, which a waiting
  // connection looks at this often.
  std::chrono::milliseconds clock_check{250};
};

}  // namespace replay_collector
