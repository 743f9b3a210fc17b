/*
 * Runs one connection's blocking reads and writes on top of asynchronous operations, so that each
 * can end at a deadline. The phase decides who may end the connection: the server's loop may drop
 * it while reading or draining, but not while an answer is under way. The thread that serves it
 * calls start, then reads, end_of_request, write_all and at last finish.
 */
#include "http/connection.h"

namespace replay_collector {

namespace {

double in_seconds(std::chrono::milliseconds duration) {
  return std::chrono::duration<double>(duration).count();
}

}  // namespace

Connection::Connection(const ServerLimits& limits, common::Clock& clock)
    : limits_(limits), clock_(clock), socket_(io_) {}

void Connection::start() {
  request_deadline_ = clock_.monotonic_seconds() + in_seconds(limits_.request_time);
}

// Of two threads leaving the same phase only one succeeds, so a drop and an answer cannot both
// win.
bool Connection::move_phase(Phase from, Phase to) {
  return phase_.compare_exchange_strong(from, to);
}

bool Connection::wait(const bool& done, double deadline) {
  while (!done && clock_.monotonic_seconds() < deadline) {
    // A context that ran out of work stays stopped, and run_for would return at once without this
    // restart.
    io_.restart();
    io_.run_for(limits_.clock_check);
  }
  if (done) return true;
  // The handler writes to locals of the calling method, so it must have run before this returns.
  // Closing makes the operation complete, and the run below waits for its handler.
  close_socket();
  io_.restart();
  io_.run();
  return false;
}

std::size_t Connection::receive(char* buffer, std::size_t size, double deadline, bool& expired) {
  asio::error_code error;
  std::size_t got = 0;
  bool done = false;
  socket_.async_read_some(asio::buffer(buffer, size),
                          [&](const asio::error_code& result, std::size_t count) {
                            error = result;
                            got = count;
                            done = true;
                          });
  // A drop closes the socket during the wait, which looks like a plain read error; the phase tells
  // it apart.
  expired = !wait(done, deadline) || phase_ == Phase::dropped;
  return error || expired ? 0 : got;
}

std::size_t Connection::read_some(char* buffer, std::size_t size) {
  bool expired = phase_ == Phase::dropped;
  const std::size_t got = expired ? 0 : receive(buffer, size, request_deadline_, expired);
  if (expired) {
    phase_ = Phase::dropped;
    throw RequestDropped();
  }
  return got;
}

void Connection::end_of_request() {
  // May be called again while answering, as routes and replies both do; only a dropped or finished
  // connection throws.
  if (!move_phase(Phase::reading, Phase::answering) && phase_ != Phase::answering) {
    throw RequestDropped();
  }
}

void Connection::write_all(std::string_view bytes) {
  bool done = false;
  asio::async_write(socket_, asio::buffer(bytes.data(), bytes.size()),
                    [&](const asio::error_code&, std::size_t) { done = true; });
  wait(done, clock_.monotonic_seconds() + in_seconds(limits_.reply_time));
}

void Connection::finish() {
  asio::error_code ignored;
  // A dropped connection passes neither move and goes straight to the close.
  if (move_phase(Phase::answering, Phase::draining) ||
      move_phase(Phase::reading, Phase::draining)) {
    // The end of the connection ends the body. Reading what the client still
    // sends until it closes avoids a reset that could discard the reply.
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    const double deadline = clock_.monotonic_seconds() + in_seconds(limits_.drain_time);
    char sink[4096];
    bool expired = false;
    // The limit is checked before each read, so the last one can exceed it by up to 4095 bytes.
    for (std::size_t drained = 0; drained < limits_.drain_bytes && !expired;) {
      const std::size_t got = receive(sink, sizeof sink, deadline, expired);
      if (got == 0) break;
      drained += got;
    }
  }
  socket_.close(ignored);
}

bool Connection::drop() {
  if (!move_phase(Phase::reading, Phase::dropped) && !move_phase(Phase::draining, Phase::dropped)) {
    return false;
  }
  // Runs on the connection's own thread, at its next wait. The handler
  // never outlives the connection: it is destroyed with the I/O context.
  asio::post(io_, [this] { close_socket(); });
  return true;
}

void Connection::close_socket() {
  asio::error_code ignored;
  socket_.cancel(ignored);
  socket_.close(ignored);
}

}  // namespace replay_collector
