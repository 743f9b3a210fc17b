#pragma once
// A client over real loopback TCP for the server's tests: it sends what it is
// told and waits, with a limit, for what the server does.
#include <asio.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#ifndef _WIN32
#include <poll.h>
#endif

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
  // resets it), or nothing when it has not ended it within `limit`. Plain
  // reads after waits for readiness: under Wine, a cancelled asynchronous read
  // sometimes never completes, and the wait for it would hang the test.
  std::optional<std::string> until_closed(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string received;
    while (readable_before(deadline)) {
      char chunk[8192];
      asio::error_code error;
      received.append(chunk, socket_.read_some(asio::buffer(chunk), error));
      if (error) return received;
    }
    return std::nullopt;
  }

  asio::ip::tcp::socket& socket() { return socket_; }

 private:
  bool readable_before(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
#ifdef _WIN32
    WSAPOLLFD entry{socket_.native_handle(), POLLIN, 0};
    return WSAPoll(&entry, 1, static_cast<int>(left.count())) > 0;
#else
    pollfd entry{socket_.native_handle(), POLLIN, 0};
    return ::poll(&entry, 1, static_cast<int>(left.count())) > 0;
#endif
  }

  asio::io_context io_;
  asio::ip::tcp::socket socket_;
};

inline std::string get_request(std::string_view path, unsigned short port) {
  return "GET " + std::string(path) + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\n\r\n";
}

}  // namespace replay_collector
