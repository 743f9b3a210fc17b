#pragma once
// The inside of ScriptedServer: one io thread serves every connection with
// asynchronous operations, so that a hanging connection never blocks the next
// one and destroying the server ends everything at once. Shared with the TLS
// variant, which wraps each accepted socket before the same session runs.
#include <asio.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scripted_server.h"

namespace test_support::detail {

// What the sessions share with the server: the script and the record.
struct ServerState {
  RequestHandler handler;
  std::mutex mutex;
  std::vector<ReceivedRequest> requests;
};

ReceivedRequest parse_head(const std::string& head);
std::size_t content_length(const ReceivedRequest& request);

// Turns an accepted socket into a running session (plain, or TLS first).
class Transport {
 public:
  virtual ~Transport() = default;
  virtual void serve(asio::ip::tcp::socket socket, ServerState& state) = 0;
};

// How a kind of stream ends a connection and reaches its socket; the TLS
// variant specialises it. `owner` keeps the session alive while the end is
// under way.
template <typename Stream>
struct StreamTraits;

template <>
struct StreamTraits<asio::ip::tcp::socket> {
  static asio::ip::tcp::socket& socket(asio::ip::tcp::socket& stream) { return stream; }
  static void finish(asio::ip::tcp::socket& stream, const std::shared_ptr<void>&) {
    asio::error_code ignored;
    stream.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  }
};

// One connection: read the head and the body it announces, record the
// request, then act as the script says.
template <typename Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
 public:
  Session(Stream stream, ServerState& state) : stream_(std::move(stream)), state_(state) {}

  Stream& stream() { return stream_; }

  void start() {
    auto self = this->shared_from_this();
    asio::async_read_until(stream_, asio::dynamic_buffer(data_), "\r\n\r\n",
                           [self](const asio::error_code& error, std::size_t head_size) {
                             if (!error) self->read_body(head_size);
                           });
  }

 private:
  void read_body(std::size_t head_size) {
    request_ = parse_head(data_.substr(0, head_size - 4));
    request_.body = data_.substr(head_size);
    const std::size_t wanted = content_length(request_);
    if (request_.body.size() >= wanted) return answer();
    auto self = this->shared_from_this();
    data_ = request_.body;
    asio::async_read(stream_, asio::dynamic_buffer(data_),
                     asio::transfer_exactly(wanted - data_.size()),
                     [self](const asio::error_code& error, std::size_t) {
                       if (error) return;
                       self->request_.body = self->data_;
                       self->answer();
                     });
  }

  void answer() {
    {
      std::lock_guard lock(state_.mutex);
      state_.requests.push_back(request_);
    }
    reply_ = state_.handler(request_);
    if (reply_.action == ScriptedReply::Action::close) {
      asio::error_code ignored;
      StreamTraits<Stream>::socket(stream_).close(ignored);
      return;
    }
    auto self = this->shared_from_this();
    asio::async_write(stream_, asio::buffer(reply_.bytes),
                      [self](const asio::error_code& error, std::size_t) {
                        if (error) return;
                        if (self->reply_.action == ScriptedReply::Action::hang) {
                          self->hold();
                        } else {
                          StreamTraits<Stream>::finish(self->stream_, self);
                        }
                      });
  }

  // Keeps the connection open without a word until the client gives up or
  // the server ends: a pending read owns the session.
  void hold() {
    auto self = this->shared_from_this();
    stream_.async_read_some(asio::buffer(spare_),
                            [self](const asio::error_code& error, std::size_t) {
                              if (!error) self->hold();
                            });
  }

  Stream stream_;
  ServerState& state_;
  std::string data_;
  ReceivedRequest request_;
  ScriptedReply reply_;
  char spare_[512];
};

}  // namespace test_support::detail
