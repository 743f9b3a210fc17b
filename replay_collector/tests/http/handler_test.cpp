/*
 * Drives a request handler from the first request byte to the last reply byte without a network
 * and compares what it writes. The fixture registers small routes that answer, fail or stay
 * silent. serve() passes a request through a FakeConnection, which is both source and sink, and
 * returns the collected output. post() builds requests that carry the page headers, and body_of()
 * cuts a reply down to its body. An empty result from serve() means that nothing was written at
 * all.
 */
#include "http/handler.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "fake_connection.h"
#include "small_stack.h"

namespace replay_collector {
namespace {

using namespace std::chrono;

// The origin has the same host and port as the Host line in post() and the port in serve(), so
// these change together. The text ends with a line end because Content-Length is appended straight
// after it.
constexpr const char* PAGE = "Origin: http://127.0.0.1:8765\r\nContent-Type: application/json\r\n";

class HandlerTest : public ::testing::Test {
 protected:
  // The tests expect this moment in the Date line of replies, so a change here must be made there
  // too.
  HandlerTest() : clock_(sys_days{2024y / 3 / 5} + 7h + 8min + 9s) {
    routes_.add(Method::get, "/data", Guard::host_only, [](Handler& h) {
      h.respond(200, {{"text", "한글"}, {"n", 1}});
    });
    routes_.add(Method::get, "/boom", Guard::host_only,
                [](Handler&) { throw common::ValidationError("not answered by GET"); });
    routes_.add(Method::post, "/echo", Guard::page, [](Handler& h) {
      h.respond(200, {{"body", h.body()}, {"query", h.query()}});
    });
    // Writes no reply itself, so the {"ok": true} that tests see for this route is supplied by the
    // handler. The counter shows whether the route ran, which an empty reply alone could not tell.
    routes_.add(Method::post, "/quiet", Guard::page, [this](Handler&) { ++quiet_runs_; });
    routes_.add(Method::post, "/long", Guard::page, [](Handler&) {
      std::string message;
      // Each character takes 3 bytes in UTF-8, so the message has 200 characters but 600 bytes,
      // and a cut by bytes would differ from a cut by characters.
      for (int i = 0; i < 200; ++i) message += "가";
      throw common::ValidationError(message);
    });
    routes_.add(Method::post, "/disk", Guard::page,
                [](Handler&) { throw common::IoError("디스크 오류"); });
    routes_.add(Method::post, "/unexpected", Guard::page,
                [](Handler&) { throw std::logic_error("bug"); });
  }

  // Nothing is caught here, so handle() has to deal with route failures and RequestDropped itself;
  // an exception that escaped it would fail the test. Input arrives at most 7 bytes at a time,
  // which splits lines and bodies across reads.
  std::string serve(const std::string& request, std::size_t* read = nullptr,
                    std::size_t dropped_after = std::string::npos) {
    FakeConnection connection(request, 7, dropped_after);
    const ServerContext context{routes_, 8765, clock_};
    Handler handler(connection, connection, context);
    handler.handle();
    if (read) *read = connection.bytes_read();
    return connection.output;
  }

  // Needs a reply with a blank line. For an empty reply, find() gives npos, adding 4 wraps round
  // to 3, and substr() throws; tests that expect silence therefore compare the result of serve()
  // directly.
  static std::string body_of(const std::string& reply) {
    return reply.substr(reply.find("\r\n\r\n") + 4);
  }

  static std::string post(const std::string& path, const std::string& body,
                          const std::string& headers = PAGE) {
    return "POST " + path + " HTTP/1.0\r\nHost: 127.0.0.1:8765\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }

  RouteTable routes_;
  common::ManualClock clock_;
  int quiet_runs_ = 0;
};

// The reply has no Content-Length, so its body ends where the connection does. The keys keep the
// order in which the route gave them, and the Korean text is written as it is, not as escapes.
TEST_F(HandlerTest, ReplyBytesExactly) {
  EXPECT_EQ(serve("GET /data?x=1 HTTP/1.0\r\nHost: 127.0.0.1:8765\r\n\r\n"),
            "HTTP/1.0 200 OK\r\n"
            "Server: VantrelCollector/2.2.0\r\n"
            "Date: Tue, 05 Mar 2024 07:08:09 GMT\r\n"
            "Content-Type: application/json; charset=utf-8\r\n"
            "Cache-Control: no-store\r\n"
            "X-Content-Type-Options: nosniff\r\n"
            "X-Frame-Options: DENY\r\n"
            "Referrer-Policy: no-referrer\r\n"
            "Content-Security-Policy: default-src 'self'; script-src 'self'; style-src 'self'; "
            "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'self'\r\n"
            "\r\n"
            "{\"text\": \"한글\", \"n\": 1}");
}

// These requests have no Host line and still get 501, so the method is refused before any guard
// looks at the headers.
TEST_F(HandlerTest, LayerErrorsCarryTheirOwnHeaders) {
  const std::string reply = serve("PUT /data HTTP/1.0\r\n\r\n");
  EXPECT_EQ(reply.rfind("HTTP/1.0 501 Not Implemented\r\nServer: VantrelCollector/2.2.0\r\n"
                        "Date: Tue, 05 Mar 2024 07:08:09 GMT\r\nConnection: close\r\n"
                        "Content-Type: text/html; charset=utf-8\r\nContent-Length: ",
                        0),
            0u);
  const std::string page = body_of(reply);
  EXPECT_NE(page.find("<html"), std::string::npos);
  EXPECT_NE(reply.find("Content-Length: " + std::to_string(page.size()) + "\r\n"),
            std::string::npos);
  EXPECT_EQ(reply.find("Cache-Control"), std::string::npos);

  // HEAD is refused like PUT and announces the length of the error page, but the page itself must
  // not follow.
  const std::string head_reply = serve("HEAD /data HTTP/1.0\r\n\r\n");
  EXPECT_EQ(head_reply.rfind("HTTP/1.0 501 ", 0), 0u);
  EXPECT_EQ(body_of(head_reply), "");
  EXPECT_NE(head_reply.find("Content-Length: " + std::to_string(page.size())), std::string::npos);

  EXPECT_EQ(serve("\r\n"), "");
}

// The three bytes before the brace are a UTF-8 byte order mark, which counts towards
// Content-Length but is skipped before parsing. The query reaches the route still encoded.
TEST_F(HandlerTest, PostBodyAndQueryReachTheRoute) {
  EXPECT_EQ(body_of(serve(post("/echo?a=%20b", "\xEF\xBB\xBF{\"k\": [1, 2]}"))),
            R"({"body": {"k": [1, 2]}, "query": "a=%20b"})");
  EXPECT_EQ(body_of(serve(post("/quiet", "{}"))), R"({"ok": true})");
}

TEST_F(HandlerTest, RouteFailures) {
  // The expected text is the first 180 of the 200 characters, 540 bytes, with no mark of the cut.
  std::string cut;
  for (int i = 0; i < 180; ++i) cut += "가";
  const std::string long_reply = serve(post("/long", "{}"));
  EXPECT_EQ(long_reply.rfind("HTTP/1.0 400 Bad Request\r\n", 0), 0u);
  EXPECT_EQ(body_of(long_reply), R"({"error": ")" + cut + R"("})");
  EXPECT_EQ(body_of(serve(post("/disk", "{}"))), R"({"error": "디스크 오류"})");
  // Nothing at all for failures that no route answers.
  EXPECT_EQ(serve(post("/unexpected", "{}")), "");
  // The same kind of exception gives a 400 reply when a POST route throws it, but silence when a
  // GET route does.
  EXPECT_EQ(serve("GET /boom HTTP/1.0\r\nHost: 127.0.0.1:8765\r\n\r\n"), "");
}

TEST_F(HandlerTest, ContentLengthRules) {
  struct Case {
    const char* name;
    std::string length_header;
    std::string body;
    std::string reply_body;
  };
  // Shared by the cases where the length is missing, below 1 or too large. Text that is not an
  // integer, such as 1e3 below, must give a different error.
  const std::string size_error = R"({"error": "요청 크기를 확인하세요."})";
  const Case cases[] = {
      {"absent", "", "", size_error},
      {"zero", "Content-Length: 0\r\n", "", size_error},
      {"negative", "Content-Length: -2\r\n", "{}", size_error},
      {"huge", "Content-Length: 99999999999999999999999\r\n", "{}", size_error},
      {"sign and blanks", "Content-Length:  +2 \r\n", "{}", R"({"ok": true})"},
      {"first of two", "Content-Length: 2\r\nContent-Length: 0\r\n", "{}", R"({"ok": true})"},
      {"array body", "Content-Length: 2\r\n", "[]", R"({"error": "요청 형식이 다릅니다."})"},
      {"body ends before its length", "Content-Length: 5\r\n", "{}", R"({"ok": true})"},
      {"invalid UTF-8", "Content-Length: 8\r\n", "{\"\xFF\": 1}", ""},
  };
  // An empty reply_body marks a message that comes from the parser, of which only the beginning is
  // checked. In the short body case 5 bytes are announced and 2 arrive; the end of the input ends
  // the body, and the 2 bytes are parsed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reply = body_of(serve("POST /quiet HTTP/1.0\r\nHost: 127.0.0.1:8765\r\n" +
                                            std::string(PAGE) + c.length_header + "\r\n" + c.body));
    if (c.reply_body.empty()) {
      EXPECT_EQ(reply.rfind("{\"error\": ", 0), 0u);  // the parser's own message
    } else {
      EXPECT_EQ(reply, c.reply_body);
    }
  }
  const std::string not_integer =
      body_of(serve("POST /quiet HTTP/1.0\r\nHost: 127.0.0.1:8765\r\n" + std::string(PAGE) +
                    "Content-Length: 1e3\r\n\r\n{}"));
  EXPECT_EQ(not_integer.rfind("{\"error\": ", 0), 0u);
  EXPECT_NE(not_integer, size_error);
}

// No route has this path, yet the reply is about the size, so the length is checked before the
// route is looked up. The bound on the bytes read leaves room for some reading ahead, but far less
// than the 100001 bytes of the body.
TEST_F(HandlerTest, OversizedBodyIsNotRead) {
  const std::string head = "POST /nowhere HTTP/1.0\r\nHost: 127.0.0.1:8765\r\n" +
                           std::string(PAGE) + "Content-Length: 100001\r\n\r\n";
  std::size_t read = 0;
  const std::string reply = serve(head + std::string(100001, ' '), &read);
  EXPECT_EQ(body_of(reply), R"({"error": "요청 크기를 확인하세요."})");
  EXPECT_LT(read, head.size() + 16384);

  // The largest body allowed: 7 characters before the filler and 2 after it make 9, so the whole
  // is exactly 100000 bytes.
  const std::string exact = std::string("{\"a\": \"") + std::string(100000 - 9, 'x') + "\"}";
  EXPECT_EQ(body_of(serve(post("/quiet", exact))), R"({"ok": true})");
}

TEST_F(HandlerTest, DeeplyNestedBodyIsAParseFailureOnAWindowsSizedStack) {
  // 24 KB and 84 KB of nesting: enough to exhaust 1 MiB when the echoing
  // route copies and writes the value.
  const std::size_t depth = 12000;
  // Both bodies stay under the limit of 100000 bytes, 24007 here and 84001 for the objects, so it
  // is the depth that refuses them and not the size.
  const std::string arrays = "{\"k\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
  std::string objects;
  for (std::size_t i = 0; i < depth; ++i) objects += "{\"k\": ";
  objects += "1" + std::string(depth, '}');
  for (const std::string& body : {arrays, objects}) {
    std::string reply;
    test_support::run_with_stack([&] { reply = serve(post("/echo", body)); });
    EXPECT_EQ(reply.rfind("HTTP/1.0 400 Bad Request\r\n", 0), 0u);
    EXPECT_EQ(body_of(reply), R"({"error": ")" + std::string(common::JSON_TOO_DEEP) + R"("})");
  }
}

// The drop takes effect at the first call after the count is reached. With a limit of 20, reads of
// 7 bytes go on to 21 and the next one throws.
TEST_F(HandlerTest, DroppedConnectionGetsNoReplyAndRunsNoRoute) {
  const std::string request = post("/quiet", "{}");
  const std::size_t body_start = request.size() - 2;
  struct Case {
    const char* name;
    std::size_t dropped_after;
  };
  const Case cases[] = {
      {"before anything arrived", 0},
      {"inside the head", 20},
      {"inside the body", body_start + 1},
      // Read whole, but dropped before the answer began.
      {"after the body", request.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(serve(request, nullptr, c.dropped_after), "");
  }
  EXPECT_EQ(quiet_runs_, 0);
  EXPECT_EQ(serve("GET /data HTTP/1.0\r\nHost: 127.0.0.1:8765\r\n\r\n", nullptr, 30), "");
  // The request is exactly 22 bytes long, so it is read whole and the drop shows only at the end
  // of the request; even the 501 page must not be sent then.
  EXPECT_EQ(serve("PUT /data HTTP/1.0\r\n\r\n", nullptr, 22), "");
}

}  // namespace
}  // namespace replay_collector
