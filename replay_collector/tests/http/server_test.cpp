#include "http/server.h"

#include <gtest/gtest.h>

#include <future>
#include <list>
#include <semaphore>
#include <thread>

#include "http/handler.h"
#include "loopback_client.h"

namespace replay_collector {
namespace {

using namespace std::chrono_literals;

using test::PROMPTLY;

// Connection threads may still read the server's clock after their test has
// ended, so each test's clock lives as long as the process.
common::ManualClock& lasting_clock() {
  static auto* clocks = new std::list<common::ManualClock>;
  return clocks->emplace_back(std::chrono::sys_days{std::chrono::year{2024} / 3 / 5});
}

// A server on a free port with two routes: /state answers at once, /held
// answers once the test lets it.
class ServerTest : public ::testing::Test {
 protected:
  ~ServerTest() override {
    release_held();
    if (loop_.joinable()) {
      server_->shutdown();
      loop_.join();
      server_->close();
    }
  }

  void start(const ServerLimits& limits) {
    server_ = make_server(clock_, 0, limits);
    server_->routes().add(Method::get, "/state", Guard::host_only, [](Handler& handler) {
      handler.respond(200, {{"ok", true}});
    });
    // Routes may outlive the test on their detached threads: they hold what
    // they use.
    server_->routes().add(Method::get, "/held", Guard::host_only,
                          [entered = entered_held_, held = held_](Handler& handler) {
                            entered->release();
                            held.wait();
                            handler.respond(200, {{"held", true}});
                          });
    server_->routes().add(Method::post, "/post", Guard::page,
                          [posts = posts_](Handler&) { ++*posts; });
    loop_ = std::thread([this] { server_->serve_forever(); });
  }

  unsigned short port() const { return server_->port(); }

  std::unique_ptr<LoopbackClient> client() { return std::make_unique<LoopbackClient>(port()); }

  // Sends the request and returns the reply's status line, or "" when the
  // connection ended without a reply or did not end in time.
  std::string status_of(LoopbackClient& client, const std::string& request) {
    client.send(request);
    const auto reply = client.until_closed(PROMPTLY);
    return reply ? reply->substr(0, reply->find("\r\n")) : "";
  }

  // Starts a request of /held and returns once its route runs.
  std::unique_ptr<LoopbackClient> held_request() {
    auto held = client();
    held->send(get_request("/held", port()));
    entered_held_->acquire();
    return held;
  }

  void release_held() {
    if (!released_) held_release_.set_value();
    released_ = true;
  }

  common::ManualClock& clock_ = lasting_clock();
  std::unique_ptr<ExclusiveServer> server_;
  std::thread loop_;
  std::shared_ptr<std::atomic<int>> posts_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::counting_semaphore<16>> entered_held_ =
      std::make_shared<std::counting_semaphore<16>>(0);
  std::promise<void> held_release_;
  std::shared_future<void> held_ = held_release_.get_future().share();
  bool released_ = false;
};

ServerLimits with_places(std::size_t places) {
  ServerLimits limits;
  limits.max_connections = places;
  limits.clock_check = 1ms;
  return limits;
}

TEST_F(ServerTest, UnfinishedRequestsAreDroppedWithoutReply) {
  start(with_places(16));
  const std::string post_head = "POST /post HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port()) +
                                "\r\nOrigin: http://127.0.0.1:" + std::to_string(port()) +
                                "\r\nContent-Type: application/json\r\nContent-Length: 10\r\n\r\n";
  const std::string unfinished[] = {
      "",
      "GET /state HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port()) + "\r\n",
      post_head + "{\"a\":",
  };
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  for (const std::string& bytes : unfinished) {
    clients.push_back(client());
    clients.back()->send(bytes);
  }
  // Past the request time of connections accepted by now; a connection
  // accepted later is dropped at the next step.
  for (auto& dropped : clients) {
    std::optional<std::string> reply;
    for (int step = 0; step < 100 && !reply; ++step) {
      clock_.advance(30.0);
      reply = dropped->until_closed(50ms);
    }
    EXPECT_EQ(reply, "");
  }
  EXPECT_EQ(*posts_, 0);
  // Whole requests are still served.
  auto whole = client();
  EXPECT_EQ(status_of(*whole, get_request("/state", port())), "HTTP/1.0 200 OK");
}

TEST_F(ServerTest, IdleConnectionsDoNotHoldUpARequest) {
  start(with_places(4));
  std::vector<std::unique_ptr<LoopbackClient>> idle;
  for (int i = 0; i < 40; ++i) idle.push_back(client());
  auto page = client();
  EXPECT_EQ(status_of(*page, get_request("/state", port())), "HTTP/1.0 200 OK");
  // The oldest idle connections made way, without a reply.
  EXPECT_EQ(idle.front()->until_closed(PROMPTLY), "");
}

TEST_F(ServerTest, RequestsBeingAnsweredKeepTheirPlaces) {
  start(with_places(2));
  auto first = held_request();
  // An idle connection takes the second place and gives it up to a request.
  auto idle = client();
  auto page = client();
  EXPECT_EQ(status_of(*page, get_request("/state", port())), "HTTP/1.0 200 OK");
  EXPECT_EQ(idle->until_closed(PROMPTLY), "");

  // With every place answering, a newcomer waits unanswered.
  auto second = held_request();
  auto waiting = client();
  waiting->send(get_request("/state", port()));
  EXPECT_EQ(waiting->until_closed(300ms), std::nullopt);
  release_held();
  for (auto* held : {first.get(), second.get()}) {
    const auto reply = held->until_closed(PROMPTLY);
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->find("{\"held\": true}"), std::string::npos);
  }
  // Their places come free once their clients close (the drain's time does
  // not pass on the test's clock).
  first.reset();
  second.reset();
  const auto late = waiting->until_closed(PROMPTLY);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
}

}  // namespace
}  // namespace replay_collector
