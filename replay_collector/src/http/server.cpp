#include "http/server.h"

#include <asio.hpp>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

#include "common/errors.h"
#include "http/handler.h"
#include "platform/listen_socket.h"

namespace replay_collector {

namespace {

using asio::ip::tcp;

// Bytes stop draining after this much, so a client that keeps sending cannot
// hold its thread forever after the reply.
constexpr std::size_t DRAIN_LIMIT = 1 << 20;

// What connection threads share with the loop; kept alive by the last user,
// since the process may end while requests are still being served.
struct ServerCore {
  explicit ServerCore(common::Clock& clock) : clock(clock) {}
  asio::io_context io;
  tcp::acceptor acceptor{io};
  RouteTable routes;
  common::Clock& clock;
  unsigned short port = 0;
};

class SocketStream : public ByteSource, public ByteSink {
 public:
  explicit SocketStream(tcp::socket& socket) : socket_(socket) {}
  std::size_t read_some(char* buffer, std::size_t size) override {
    asio::error_code error;
    const std::size_t got = socket_.read_some(asio::buffer(buffer, size), error);
    return error ? 0 : got;
  }
  void write_all(std::string_view bytes) override {
    asio::error_code ignored;
    asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), ignored);
  }

 private:
  tcp::socket& socket_;
};

void serve_connection(const std::shared_ptr<ServerCore>& core, tcp::socket socket) {
  SocketStream stream(socket);
  const ServerContext context{core->routes, core->port, core->clock};
  Handler handler(stream, stream, context);
  try {
    handler.handle();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "연결 처리 실패: %s\n", failure.what());
  }
  // The end of the connection ends the body. Reading what the client still
  // sends until it closes avoids a reset that could discard the reply.
  asio::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  char sink[4096];
  for (std::size_t drained = 0; drained < DRAIN_LIMIT;) {
    const std::size_t got = stream.read_some(sink, sizeof sink);
    if (got == 0) break;
    drained += got;
  }
  socket.close(ignored);
}

class AsioServer : public ExclusiveServer {
 public:
  AsioServer(common::Clock& clock, unsigned short port)
      : core_(std::make_shared<ServerCore>(clock)) {
    try {
      tcp::acceptor& acceptor = core_->acceptor;
      acceptor.open(tcp::v4());
      platform::prepare_listen_socket(static_cast<std::uintptr_t>(acceptor.native_handle()));
      acceptor.bind(tcp::endpoint(asio::ip::make_address_v4(HOST), port));
      acceptor.listen(asio::socket_base::max_listen_connections);
      core_->port = acceptor.local_endpoint().port();
    } catch (const asio::system_error& failure) {
      throw common::IoError(std::string(HOST) + ":" + std::to_string(port) +
                            " 포트를 열지 못했습니다: " + failure.what());
    }
  }

  unsigned short port() const override { return core_->port; }
  RouteTable& routes() override { return core_->routes; }

  void serve_forever(const std::function<void()>& on_interrupt) override {
    asio::signal_set interrupts(core_->io);
    if (on_interrupt) {
      interrupts.add(SIGINT);
      interrupts.async_wait([this, &on_interrupt](const asio::error_code& error, int) {
        if (error) return;
        on_interrupt();
        stop_accepting();
      });
    }
    stop_interrupts_ = [&interrupts] {
      asio::error_code ignored;
      interrupts.cancel(ignored);
    };
    accept_next();
    core_->io.run();
    stop_interrupts_ = nullptr;
    std::lock_guard guard(mutex_);
    ended_ = true;
    loop_ended_.notify_all();
  }

  void shutdown() override {
    asio::post(core_->io, [this] { stop_accepting(); });
    std::unique_lock guard(mutex_);
    loop_ended_.wait(guard, [this] { return ended_; });
  }

  void close() override {
    asio::error_code ignored;
    core_->acceptor.close(ignored);
  }

 private:
  void accept_next() {
    core_->acceptor.async_accept([this](const asio::error_code& error, tcp::socket socket) {
      if (error == asio::error::operation_aborted || !core_->acceptor.is_open()) return;
      if (!error) {
        try {
          std::thread(serve_connection, core_, std::move(socket)).detach();
        } catch (const std::system_error& failure) {
          std::fprintf(stderr, "연결 스레드를 만들지 못했습니다: %s\n", failure.what());
        }
      }
      accept_next();
    });
  }

  // Runs on the loop's thread.
  void stop_accepting() {
    asio::error_code ignored;
    core_->acceptor.close(ignored);
    if (stop_interrupts_) stop_interrupts_();
  }

  std::shared_ptr<ServerCore> core_;
  std::function<void()> stop_interrupts_;
  std::mutex mutex_;
  std::condition_variable loop_ended_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<ExclusiveServer> make_server(common::Clock& clock, unsigned short port) {
  return std::make_unique<AsioServer>(clock, port);
}

}  // namespace replay_collector
