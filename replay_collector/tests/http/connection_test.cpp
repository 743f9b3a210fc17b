#include "http/connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "loopback_client.h"

namespace replay_collector {
namespace {

using namespace std::chrono_literals;

using test::PROMPTLY;
// Limits of the tests' clock.
constexpr auto NEVER = std::chrono::milliseconds(24h);
constexpr auto SHORT = 30s;

ServerLimits limits_with(std::chrono::milliseconds request, std::chrono::milliseconds reply,
                         std::chrono::milliseconds drain, std::size_t drain_bytes = 1 << 20) {
  ServerLimits limits;
  limits.request_time = request;
  limits.reply_time = reply;
  limits.drain_time = drain;
  limits.drain_bytes = drain_bytes;
  limits.clock_check = 1ms;
  return limits;
}

// A clock that moves on by one second each time it is read, so that a wait
// that looks at it reaches its deadline after a bounded number of looks.
class SteppingClock : public common::Clock {
 public:
  std::chrono::system_clock::time_point utc_now() override { return {}; }
  double monotonic_seconds() override { return seconds_.fetch_add(1.0); }

 private:
  std::atomic<double> seconds_{0.0};
};

// One accepted connection and its client.
class ConnectionTest : public ::testing::Test {
 protected:
  void open(const ServerLimits& limits, common::Clock& clock) {
    connection_ = std::make_unique<Connection>(limits, clock);
    asio::ip::tcp::acceptor acceptor(io_, {asio::ip::make_address_v4("127.0.0.1"), 0});
    client_ = std::make_unique<LoopbackClient>(acceptor.local_endpoint().port());
    acceptor.accept(connection_->socket());
    connection_->start();
  }

  asio::io_context io_;
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<LoopbackClient> client_;
};

TEST_F(ConnectionTest, RequestTimeCoversTheWholeRequest) {
  common::ManualClock clock;
  open(limits_with(SHORT, NEVER, NEVER), clock);
  char buffer[64];
  // What arrives in time is read; the time is not renewed by it.
  client_->send("GET / HTTP/1.0\r\n");
  EXPECT_GT(connection_->read_some(buffer, sizeof buffer), 0u);
  clock.advance(29.5);
  client_->send("X");
  EXPECT_EQ(connection_->read_some(buffer, sizeof buffer), 1u);
  clock.advance(0.5);
  client_->send("X");
  EXPECT_THROW(connection_->read_some(buffer, sizeof buffer), RequestDropped);
  // Dropped stays dropped, and the client sees the connection end.
  EXPECT_THROW(connection_->end_of_request(), RequestDropped);
  connection_->finish();
  EXPECT_EQ(client_->until_closed(PROMPTLY), "");
}

TEST_F(ConnectionTest, DropEndsAWaitingRead) {
  common::ManualClock clock;
  open(limits_with(NEVER, NEVER, NEVER), clock);
  // Whether the read waits already or not, it ends.
  std::thread dropper([this] { EXPECT_TRUE(connection_->drop()); });
  char buffer[64];
  EXPECT_THROW(connection_->read_some(buffer, sizeof buffer), RequestDropped);
  dropper.join();
  connection_->finish();
  EXPECT_EQ(client_->until_closed(PROMPTLY), "");
}

TEST_F(ConnectionTest, RequestBeingAnsweredIsNotDropped) {
  SteppingClock clock;  // the drain ends at its time
  open(limits_with(NEVER, NEVER, SHORT), clock);
  client_->send("GET / HTTP/1.0\r\n\r\n");
  char buffer[64];
  connection_->read_some(buffer, sizeof buffer);
  connection_->end_of_request();
  connection_->end_of_request();  // once or more
  EXPECT_FALSE(connection_->drop());
  connection_->write_all("reply");
  connection_->finish();
  EXPECT_EQ(client_->until_closed(PROMPTLY), "reply");
}

TEST_F(ConnectionTest, DrainEndsAtItsTimeWhenTheClientStaysOpen) {
  SteppingClock clock;
  open(limits_with(NEVER, NEVER, SHORT), clock);
  connection_->end_of_request();
  connection_->write_all("reply");
  const double start = clock.monotonic_seconds();
  connection_->finish();
  EXPECT_GE(clock.monotonic_seconds() - start, 30.0);
  EXPECT_EQ(client_->until_closed(PROMPTLY), "reply");
}

TEST_F(ConnectionTest, DrainEndsAfterItsBytesWhenTheClientGoesOnSending) {
  common::ManualClock clock;
  open(limits_with(NEVER, NEVER, NEVER, 64 * 1024), clock);
  connection_->end_of_request();
  std::thread sender([this] {
    const std::string chunk(4096, 'x');
    asio::error_code error;
    while (!error) asio::write(client_->socket(), asio::buffer(chunk), error);
  });
  connection_->finish();
  sender.join();  // ends when the closed connection refuses more
}

TEST_F(ConnectionTest, ReplyThatTheClientDoesNotReadIsGivenUp) {
  SteppingClock clock;
  open(limits_with(NEVER, SHORT, SHORT), clock);
  connection_->end_of_request();
  const double start = clock.monotonic_seconds();
  // Far more than the socket buffers hold.
  connection_->write_all(std::string(64 << 20, 'x'));
  EXPECT_GE(clock.monotonic_seconds() - start, 30.0);
  connection_->finish();
}

}  // namespace
}  // namespace replay_collector
