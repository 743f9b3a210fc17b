#pragma once
// A client over real loopback TCP for the server's tests: it sends what it is
// told and waits, with a limit, for what the server does.
#include <asio.hpp>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace replay_collector {
namespace test {
// A generous bound for what should happen at once on the real clock.
inline constexpr std::chrono::milliseconds PROMPTLY{5000};
}  // namespace test

class LoopbackClient {
 public:
  explicit LoopbackClient(unsigned short port) : socket_(io_) {
    socket_.connect({asio::ip::make_address_v4("127.0.0.1"), port});
  }

  void send(std::string_view bytes) {
    asio::error_code ignored;
    asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), ignored);
  }

  // Everything the server sends until it ends the connection (closes or
  // resets it), or nothing when it has not ended it within `limit`.
  std::optional<std::string> until_closed(std::chrono::milliseconds limit) {
    std::string received;
    bool closed = false;
    char chunk[8192];
    std::function<void()> next = [&] {
      socket_.async_read_some(asio::buffer(chunk),
                              [&](const asio::error_code& error, std::size_t count) {
                                received.append(chunk, count);
                                closed = static_cast<bool>(error);
                                if (!closed) next();
                              });
    };
    next();
    io_.restart();
    io_.run_for(limit);
    if (closed) return received;
    asio::error_code ignored;
    socket_.cancel(ignored);
    io_.restart();
    io_.run();
    pending_ += received;
    return std::nullopt;
  }

  // What arrived during waits that ended without a close.
  const std::string& pending() const { return pending_; }

  asio::ip::tcp::socket& socket() { return socket_; }

 private:
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  std::string pending_;
};

inline std::string get_request(std::string_view path, unsigned short port) {
  return "GET " + std::string(path) + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\n\r\n";
}

}  // namespace replay_collector
