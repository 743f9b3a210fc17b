#pragma once
// One accepted connection, with an I/O context of its own so that every read
// and write on the connection's thread waits at most until a deadline on the
// server's clock, and so that the server's loop can drop the connection from
// its own thread.
#include <asio.hpp>
#include <atomic>

#include "common/clock.h"
#include "http/handler.h"
#include "http/server_limits.h"

namespace replay_collector {

class Connection : public ByteSource, public ByteSink {
 public:
  Connection(const ServerLimits& limits, common::Clock& clock);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The socket to accept into.
  asio::ip::tcp::socket& socket() { return socket_; }

  // On the connection's thread, from acceptance on: the request's time starts.
  void start();
  std::size_t read_some(char* buffer, std::size_t size) override;
  void end_of_request() override;
  // Gives up silently when the reply's time runs out or the peer is gone.
  void write_all(std::string_view bytes) override;
  // Ends the connection: the bounded drain after a reply, then the close.
  void finish();

  // From any thread: drops the connection while it is still reading its
  // request or draining after its reply, and says whether it did. A request
  // being answered is never dropped.
  bool drop();

 private:
  enum class Phase { reading, answering, draining, dropped };

  // Runs the pending operation, whose handler sets `done`, until the
  // deadline (monotonic seconds of the clock). Past it the connection is closed, which ends the
  // operation; false then.
  bool wait(const bool& done, double deadline);
  // One read that ends at the deadline: the bytes read, 0 at the end of the
  // stream or on failure; `expired` tells a deadline or a drop apart.
  std::size_t receive(char* buffer, std::size_t size, double deadline, bool& expired);
  bool move_phase(Phase from, Phase to);
  // Ends the connection and the operation under way. Cancelled before the
  // close: closing alone did not always end it (seen under Wine), and the
  // connection's thread waits for that operation to end.
  void close_socket();

  ServerLimits limits_;
  common::Clock& clock_;
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  double request_deadline_ = 0;
  std::atomic<Phase> phase_{Phase::reading};
};

}  // namespace replay_collector
