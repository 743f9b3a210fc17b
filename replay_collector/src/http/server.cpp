#include "http/server.h"

#include <asio.hpp>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <list>
#include <mutex>
#include <thread>

#include "common/errors.h"
#include "http/connection.h"
#include "http/handler.h"
#include "platform/listen_socket.h"

namespace replay_collector {

namespace {

using asio::ip::tcp;

// The accept loop and what connection threads share with it; kept alive by
// the last user, since the process may end while requests are still being
// served. Its own fields are used on the loop's thread only; connection
// threads reach it through handlers posted to `io`.
class ServerCore : public std::enable_shared_from_this<ServerCore> {
 public:
  ServerCore(common::Clock& clock, const ServerLimits& limits) : clock(clock), limits(limits) {}

  // Accepts the next connection; when every place is taken, the newcomer
  // waits unread for one, and nothing more is accepted meanwhile.
  void accept_next();
  // Ends accepting; connections being served go on.
  void stop();

  asio::io_context io;
  tcp::acceptor acceptor{io};
  RouteTable routes;
  common::Clock& clock;
  const ServerLimits limits;
  unsigned short port = 0;

 private:
  void serve(const std::shared_ptr<Connection>& connection);
  void admit(const std::shared_ptr<Connection>& connection);
  void make_place();
  void release(const std::shared_ptr<Connection>& connection);
  void pause_accepting();

  // In the order of acceptance, oldest first.
  std::list<std::shared_ptr<Connection>> live_;
  // The connection the next accept fills; kept over failed accepts.
  std::shared_ptr<Connection> next_;
  // Keeps the loop running while it waits for nothing but a connection
  // thread to hand its place back; until stop().
  asio::executor_work_guard<asio::io_context::executor_type> running_ = asio::make_work_guard(io);
  asio::steady_timer pause_{io};
  // An accepted connection waiting for a place.
  std::shared_ptr<Connection> waiting_;
};

void serve_connection(const std::shared_ptr<ServerCore>& core,
                      const std::shared_ptr<Connection>& connection) {
  connection->start();
  const ServerContext context{core->routes, core->port, core->clock};
  Handler handler(*connection, *connection, context);
  try {
    handler.handle();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "연결 처리 실패: %s\n", failure.what());
  }
  connection->finish();
}

void ServerCore::accept_next() {
  if (!acceptor.is_open() || waiting_) return;
  try {
    if (!next_) next_ = std::make_shared<Connection>(limits, clock);
  } catch (const std::system_error&) {
    return pause_accepting();  // no descriptor left for its I/O context
  }
  acceptor.async_accept(next_->socket(), [this](const asio::error_code& error) {
    if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
    // Descriptors or memory exhausted: trying again at once would spin.
    if (error) return pause_accepting();
    admit(std::exchange(next_, nullptr));
  });
}

void ServerCore::admit(const std::shared_ptr<Connection>& connection) {
  if (live_.size() < limits.max_connections) {
    serve(connection);
    return accept_next();
  }
  waiting_ = connection;
  make_place();
}

void ServerCore::serve(const std::shared_ptr<Connection>& connection) {
  live_.push_back(connection);
  try {
    std::thread([core = shared_from_this(), connection] {
      serve_connection(core, connection);
      // The handler runs on the loop's thread while the loop runs, or is
      // destroyed unrun with `io`.
      asio::post(core->io, [owner = core.get(), connection] { owner->release(connection); });
    }).detach();
  } catch (const std::system_error& failure) {
    live_.pop_back();
    std::fprintf(stderr, "연결 스레드를 만들지 못했습니다: %s\n", failure.what());
  }
}

void ServerCore::make_place() {
  // The oldest connection still reading its request, or draining, makes way
  // (its thread ends and hands its place back). When every place serves a
  // route, the newcomer waits for one to end.
  for (const auto& connection : live_) {
    if (connection->drop()) return;
  }
}

void ServerCore::release(const std::shared_ptr<Connection>& connection) {
  live_.remove(connection);
  if (!waiting_) return;
  serve(std::exchange(waiting_, nullptr));
  accept_next();
}

void ServerCore::pause_accepting() {
  pause_.expires_after(limits.accept_pause);
  pause_.async_wait([this](const asio::error_code& error) {
    if (!error) accept_next();
  });
}

void ServerCore::stop() {
  asio::error_code ignored;
  // Cancelled before the close, as a connection's operations are
  // (Connection::close_socket).
  acceptor.cancel(ignored);
  acceptor.close(ignored);
  waiting_.reset();
  pause_.cancel();
  running_.reset();
}

class AsioServer : public ExclusiveServer {
 public:
  AsioServer(common::Clock& clock, unsigned short port, const ServerLimits& limits)
      : core_(std::make_shared<ServerCore>(clock, limits)) {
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
    core_->accept_next();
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
  // Runs on the loop's thread.
  void stop_accepting() {
    core_->stop();
    if (stop_interrupts_) stop_interrupts_();
  }

  std::shared_ptr<ServerCore> core_;
  std::function<void()> stop_interrupts_;
  std::mutex mutex_;
  std::condition_variable loop_ended_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<ExclusiveServer> make_server(common::Clock& clock, unsigned short port,
                                             const ServerLimits& limits) {
  return std::make_unique<AsioServer>(clock, port, limits);
}

}  // namespace replay_collector
