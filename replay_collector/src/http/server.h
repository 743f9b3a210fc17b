#pragma once
// The local HTTP service: bound to 127.0.0.1 with the exclusive address
// option, one thread per connection, one request per connection, within the
// limits of ServerLimits. It knows routes, not what they act on.
#include <functional>
#include <memory>
#include <string_view>

#include "common/clock.h"
#include "http/route_table.h"
#include "http/server_limits.h"

namespace replay_collector {

inline constexpr const char* HOST = "127.0.0.1";
inline constexpr unsigned short PORT = 8765;
// The page's address on PORT.
inline constexpr std::string_view BASE_URL = "http://127.0.0.1:8765";

class ExclusiveServer {
 public:
  virtual ~ExclusiveServer() = default;
  // The port the listening socket holds.
  virtual unsigned short port() const = 0;
  // The routes served; all are added before the loop runs.
  virtual RouteTable& routes() = 0;
  // Accepts connections on the calling thread until stopped. With an
  // interrupt action, a console interrupt (Ctrl+C) runs it and ends the loop.
  virtual void serve_forever(const std::function<void()>& on_interrupt = {}) = 0;
  // From another thread: ends the loop and returns once it has ended.
  virtual void shutdown() = 0;
  // Releases the port. Requests still being served are not waited for.
  virtual void close() = 0;
};

// Bound and listening on return, with no route yet; connections wait in the
// listen queue until the loop runs. `clock` dates the replies and times the
// connections; it must live as long as the process, since requests are not
// waited for when the server ends. Fails with
// common::IoError when the port cannot be taken. Port 0 takes any free port,
// and other limits shorten the waits (tests).
std::unique_ptr<ExclusiveServer> make_server(common::Clock& clock, unsigned short port = PORT,
                                             const ServerLimits& limits = {});

}  // namespace replay_collector
