/*
 * Runs the scripted HTTP server on a thread of its own and builds the replies that scripts return.
 * ServerCore accepts connections in a loop and hands each socket to its Transport, which starts a
 * session; the session uses parse_head and content_length to read the request, records it in the
 * shared ServerState and calls the handler. The handler therefore runs on the server's thread, not
 * the test's. The mutex in ServerState guards the record that requests() copies out.
 */
#include "scripted_server.h"

#include <cctype>

#include "scripted_session.h"

namespace test_support {
namespace detail {
namespace {

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

asio::ip::tcp::endpoint any_loopback_port() {
  return asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0);
}

class PlainTransport : public Transport {
 public:
  void serve(asio::ip::tcp::socket socket, ServerState& state) override {
    // The pending read that start() queues holds a shared_ptr to the session, which keeps it alive
    // after this temporary pointer is gone.
    std::make_shared<Session<asio::ip::tcp::socket>>(std::move(socket), state)->start();
  }
};

}  // namespace

// "GET /a HTTP/1.1\r\nHost: x" gives the request line "GET /a HTTP/1.1" and one header, "Host"
// with "x".
ReceivedRequest parse_head(const std::string& head) {
  ReceivedRequest request;
  std::size_t start = 0;
  bool first = true;
  while (start < head.size()) {
    std::size_t end = head.find("\r\n", start);
    // The session cuts off the blank line that ends the head, so the last line has no line end;
    // start then passes head.size() and the loop stops.
    if (end == std::string::npos) end = head.size();
    const std::string line = head.substr(start, end - start);
    start = end + 2;
    if (line.empty()) continue;
    if (first) {
      request.request_line = line;
      first = false;
      continue;
    }
    const auto colon = line.find(':');
    // A line without a colon is kept whole as a name with an empty value.
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    request.headers.emplace_back(line.substr(0, colon), value);
  }
  return request;
}

std::size_t content_length(const ReceivedRequest& request) {
  for (const auto& [name, value] : request.headers) {
    // Names are stored as sent, so they are compared in lower case. Without this header the result
    // is 0 and the session answers without waiting for a body.
    if (lower(name) == "content-length") return std::stoul(value);
  }
  return 0;
}

struct ServerCore {
  ServerCore(RequestHandler handler, std::unique_ptr<Transport> transport_used)
      : acceptor(io, any_loopback_port()), transport(std::move(transport_used)) {
    state.handler = std::move(handler);
    // The first accept is queued before the thread starts, because io.run() returns at once when
    // it has no work.
    accept_next();
    thread = std::thread([this] { io.run(); });
  }
  ~ServerCore() {
    // Stopping makes run() return after the handler in progress, even while hung connections have
    // reads pending; the thread must be joined before the members it uses are destroyed.
    io.stop();
    thread.join();
  }

  void accept_next() {
    acceptor.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
      if (!error) transport->serve(std::move(socket), state);
      // Queued again after an error too, so one failed accept does not end the loop.
      accept_next();
    });
  }

  // Declared first so that it outlives the sessions that io still holds.
  ServerState state;
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor;
  std::unique_ptr<Transport> transport;
  std::thread thread;
};

}  // namespace detail

ScriptedReply http_reply(int status, const std::string& body,
                         const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string bytes = "HTTP/1.1 " + std::to_string(status) + " Test\r\n";
  for (const auto& [name, value] : headers) bytes += name + ": " + value + "\r\n";
  // The length counts bytes of the body: "moved" in redirect_reply gives 5.
  bytes += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  bytes += body;
  return ScriptedReply{ScriptedReply::Action::respond, std::move(bytes)};
}

ScriptedReply redirect_reply(int status, const std::string& location) {
  return http_reply(status, "moved", {{"Location", location}});
}

ScriptedServer::ScriptedServer(RequestHandler handler)
    : ScriptedServer(std::move(handler), std::make_unique<detail::PlainTransport>()) {}

ScriptedServer::ScriptedServer(RequestHandler handler, std::unique_ptr<detail::Transport> transport)
    : core_(std::make_unique<detail::ServerCore>(std::move(handler), std::move(transport))) {}

ScriptedServer::~ScriptedServer() = default;

int ScriptedServer::port() const { return core_->acceptor.local_endpoint().port(); }

std::vector<ReceivedRequest> ScriptedServer::requests() const {
  std::lock_guard lock(core_->state.mutex);
  return core_->state.requests;
}

// The acceptor listens once constructed, but io is never run and no accept is issued. It needs io
// to be declared before it.
struct SilentListener::Socket {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor{io, detail::any_loopback_port()};
};

SilentListener::SilentListener() : socket_(std::make_unique<Socket>()) {
  port_ = socket_->acceptor.local_endpoint().port();
}

SilentListener::~SilentListener() = default;

int closed_port() {
  asio::io_context io;
  // Binding finds a port that was free, and the acceptor closes on return, which leaves nothing
  // listening there.
  asio::ip::tcp::acceptor acceptor(io, detail::any_loopback_port());
  return acceptor.local_endpoint().port();
}

}  // namespace test_support
