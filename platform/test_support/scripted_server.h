#pragma once
// In-process HTTP servers for integration tests of the HTTP client: a server
// on 127.0.0.1 that records each request and answers from a script, and
// listeners that misbehave. Plain HTTP on every system; tls_test_server.h adds
// TLS where OpenSSL is at hand.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct ReceivedRequest {
  std::string request_line;
  // Header fields in the order received, names as sent.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// What the server does after reading one request: respond sends the bytes
// and closes; hang sends the bytes and then holds the connection silently;
// close drops the connection without a byte.
struct ScriptedReply {
  enum class Action { respond, close, hang };
  Action action = Action::respond;
  std::string bytes;
};

// A complete HTTP/1.1 answer with Content-Length and Connection: close.
ScriptedReply http_reply(int status, const std::string& body,
                         const std::vector<std::pair<std::string, std::string>>& headers = {});
ScriptedReply redirect_reply(int status, const std::string& location);

using RequestHandler = std::function<ScriptedReply(const ReceivedRequest&)>;

namespace detail {
class Transport;
struct ServerCore;
}  // namespace detail

// Serves plain HTTP on 127.0.0.1, one request per connection. A hanging
// connection is held until the server is destroyed.
class ScriptedServer {
 public:
  explicit ScriptedServer(RequestHandler handler);
  virtual ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const;
  std::vector<ReceivedRequest> requests() const;

 protected:
  ScriptedServer(RequestHandler handler, std::unique_ptr<detail::Transport> transport);

 private:
  std::unique_ptr<detail::ServerCore> core_;
};

// Accepts TCP connections (the system completes them) and never sends or
// reads a byte.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int port() const { return port_; }

 private:
  struct Socket;
  std::unique_ptr<Socket> socket_;
  int port_ = 0;
};

// A loopback port on which nothing listens (connections are refused).
int closed_port();

// Removes what would send loopback tests through a proxy: the proxy
// variables of the environment, which libcurl reads (WinHTTP does not).
void clear_proxy_environment();

}  // namespace test_support
