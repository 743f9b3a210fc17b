// This system's HTTP client (libcurl on POSIX, WinHTTP on Windows) against an
// in-process loopback server, over every scheme the build can test.
#include "platform/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "loopback_site.h"

namespace {

using platform::HttpRequest;
using platform::NetworkError;
using test_support::LoopbackSite;
using test_support::ReceivedRequest;
using test_support::ScriptedReply;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// The parameter is a scheme name. site() passes it on when it opens the server, so one test body
// runs unchanged for each scheme.
class HttpClientTest : public ::testing::TestWithParam<std::string> {
 protected:
  // libcurl takes proxies from environment variables, and one set on the machine could come
  // between the client and the loopback server.
  static void SetUpTestSuite() { test_support::clear_proxy_environment(); }

  LoopbackSite site(test_support::RequestHandler handler) {
    return test_support::open_loopback_site(GetParam(), std::move(handler));
  }
  static HttpRequest get(const std::string& target) {
    return test_support::get_with_short_waits(target);
  }
  // The value expected in Host. The port is part of it because the server does not listen on the
  // scheme's default port.
  static std::string host_of(const LoopbackSite& site) {
    return "127.0.0.1:" + std::to_string(site.server->port());
  }
};

// The last argument puts the scheme itself at the end of each test's name instead of an index, so
// a failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(Schemes, HttpClientTest,
                         ::testing::ValuesIn(test_support::loopback_schemes()),
                         [](const auto& info) { return info.param; });

// Copies status and body into the handler, which runs after the arguments are gone.
test_support::RequestHandler answer(int status, const std::string& body) {
  return [=](const ReceivedRequest&) { return test_support::http_reply(status, body); };
}

TEST_P(HttpClientTest, GetSendsOnlyTheGivenHeadersAndThoseOfAPlainClient) {
  const LoopbackSite s = site(answer(200, "ok"));
  HttpRequest request = get(s.url("/api/item?x=1"));
  request.headers = {{"User-Agent", "Test-Agent/1.0"}};
  const auto response = s.client->send(request);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "ok");
  const auto seen = s.server->requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].request_line, "GET /api/item?x=1 HTTP/1.1");
  // The match is exact apart from order: a header the client adds by itself, such as libcurl's
  // usual Accept, fails the test just as a missing one does.
  EXPECT_THAT(
      seen[0].headers,
      UnorderedElementsAre(Pair("Host", host_of(s)), Pair("User-Agent", "Test-Agent/1.0"),
                           Pair("Accept-Encoding", "identity"), Pair("Connection", "close")));
}

TEST_P(HttpClientTest, PostSendsTheBodyWithItsLengthAndNoExtraHeaders) {
  const LoopbackSite s = site(answer(200, "{}"));
  HttpRequest request = get(s.url("/upload"));
  request.method = "POST";
  request.body = std::string(5000, 'x');  // long enough for libcurl to think of Expect
  request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer t"}};
  s.client->send(request);
  const auto seen = s.server->requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].request_line, "POST /upload HTTP/1.1");
  EXPECT_EQ(seen[0].body, request.body);
  // An Expect header added by libcurl would fail this match. The length must be that of the 5000
  // bytes set above.
  EXPECT_THAT(
      seen[0].headers,
      UnorderedElementsAre(Pair("Host", host_of(s)), Pair("Content-Type", "application/json"),
                           Pair("Authorization", "Bearer t"), Pair("Accept-Encoding", "identity"),
                           Pair("Connection", "close"), Pair("Content-Length", "5000")));
}

TEST_P(HttpClientTest, BodyIsCutAtTheCapAndShortBodiesComeWhole) {
  const std::string big(200000, 'b');
  // The handler holds a reference to big, so big has to be declared before the site and outlive
  // it.
  const LoopbackSite s = site([&](const ReceivedRequest& r) {
    return test_support::http_reply(
        200, r.request_line.find("/big") != std::string::npos ? big : "small");
  });
  HttpRequest request = get(s.url("/big"));
  // The cap is not an error: 1001 of the 200000 bytes come back with no sign that more followed.
  // The same request object then fetches the 5 bytes of "small" under the same cap.
  request.max_body_bytes = 1001;
  EXPECT_EQ(s.client->send(request).body, big.substr(0, 1001));
  request.url = s.url("/small");
  EXPECT_EQ(s.client->send(request).body, "small");
}

TEST_P(HttpClientTest, ErrorStatusesAreReturnedWithTheirBodies) {
  for (int status : {404, 503, 500, 401}) {
    const LoopbackSite s = site(answer(status, "why " + std::to_string(status)));
    // send() does not throw for an HTTP error status, so its callers have to look at the status
    // themselves.
    const auto response = s.client->send(get(s.url("/")));
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(response.body, "why " + std::to_string(status));
  }
}

// Serves /hop/N as a redirect with the given status to /hop/N-1 (relative),
// and /hop/0 as 200 "arrived".
test_support::RequestHandler chain(int status) {
  return [status](const ReceivedRequest& r) {
    // For "GET /hop/3 HTTP/1.1" the match is at 4, so start is 9. The next space is at 10, which
    // leaves "3", and the reply points to /hop/2.
    const auto start = r.request_line.find("/hop/") + 5;
    const int n = std::stoi(r.request_line.substr(start, r.request_line.find(' ', start) - start));
    if (n == 0) return test_support::http_reply(200, "arrived");
    return test_support::redirect_reply(status, "/hop/" + std::to_string(n - 1));
  };
}

TEST_P(HttpClientTest, RedirectChainsAreFollowedUpToTheLimit) {
  struct Case {
    int status;
    int chain;
    int limit;
    int expected_status;
    // Counts the first request as well: a chain of 10 takes 1 + 10 = 11. A chain of 11 with limit
    // 10 also stops after 11, and the redirect from /hop/1 is returned as the response, not
    // thrown. With limit 0, or with a 308 at any limit, the first reply is the result.
    std::size_t expected_requests;
  };
  for (const Case& c :
       {Case{302, 10, 10, 200, 11}, Case{302, 11, 10, 302, 11}, Case{301, 3, 10, 200, 4},
        Case{303, 1, 10, 200, 2}, Case{307, 1, 10, 200, 2}, Case{302, 1, 0, 302, 1},
        Case{308, 1, 10, 308, 1}}) {
    SCOPED_TRACE("status " + std::to_string(c.status) + " chain " + std::to_string(c.chain));
    const LoopbackSite s = site(chain(c.status));
    HttpRequest request = get(s.url("/hop/" + std::to_string(c.chain)));
    request.max_redirects = c.limit;
    const auto response = s.client->send(request);
    EXPECT_EQ(response.status, c.expected_status);
    EXPECT_EQ(s.server->requests().size(), c.expected_requests);
  }
}

TEST_P(HttpClientTest, RedirectTargetsAreResolvedAgainstTheAnsweringUrl) {
  struct Case {
    const char* location;
    const char* arrived_at;
  };
  // The base is /dir/start?a=1. A relative target replaces "start" and the old query, ".." climbs
  // from /dir/ to the root, and the fragment is not sent.
  for (const Case& c :
       {Case{"next?b=2", "GET /dir/next?b=2 HTTP/1.1"}, Case{"/top", "GET /top HTTP/1.1"},
        Case{"../up#part", "GET /up HTTP/1.1"}}) {
    SCOPED_TRACE(c.location);
    const LoopbackSite s = site([&](const ReceivedRequest& r) {
      // rfind with position 0 tests for a prefix. Every other path gets "arrived", so the body
      // alone cannot show a wrongly resolved target; the second request line does.
      if (r.request_line.rfind("GET /dir/start", 0) == 0) {
        return test_support::redirect_reply(302, c.location);
      }
      return test_support::http_reply(200, "arrived");
    });
    HttpRequest request = get(s.url("/dir/start?a=1"));
    request.max_redirects = 1;
    EXPECT_EQ(s.client->send(request).body, "arrived");
    const auto seen = s.server->requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].request_line, c.arrived_at);
  }
}

TEST_P(HttpClientTest, RedirectsChangeThePostAsUsualAndDropCredentials) {
  for (int status : {302, 303, 307}) {
    const LoopbackSite s = site(chain(status));
    HttpRequest request = get(s.url("/hop/1"));
    request.method = "POST";
    request.body = "data";
    request.headers = {{"Content-Type", "text/plain"}, {"Authorization", "Bearer secret"}};
    request.max_redirects = 1;
    EXPECT_EQ(s.client->send(request).status, 200);
    const auto seen = s.server->requests();
    ASSERT_EQ(seen.size(), 2u);
    // 302 and 303 turn the POST into a GET without a body, while 307 sends method and body again.
    const bool repeated = status == 307;
    EXPECT_EQ(seen[1].request_line, std::string(repeated ? "POST" : "GET") + " /hop/0 HTTP/1.1");
    EXPECT_EQ(seen[1].body, repeated ? "data" : "");
    // The credentials go even though the target is on the same server, and also when a 307 repeats
    // the request.
    for (const auto& [name, value] : seen[1].headers) EXPECT_NE(name, "Authorization");
  }
}

TEST_P(HttpClientTest, ABodyThatEndsEarlyIsReturnedAsFarAsItCame) {
  // The head promises 100 bytes and 3 arrive. The caller gets those 3 without an exception, so it
  // must find out for itself whether a body is whole.
  const LoopbackSite s = site([](const ReceivedRequest&) {
    return ScriptedReply{ScriptedReply::Action::respond,
                         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"};
  });
  EXPECT_EQ(s.client->send(get(s.url("/"))).body, "abc");
}

TEST_P(HttpClientTest, TimeOutsAreNetworkFailures) {
  struct Case {
    const char* name;
    std::string bytes_before_silence;
  };
  // Silence counts as a failure at each stage. The last case differs from a body that ends early:
  // there the bytes received are returned, here they are given up and send() throws.
  for (const Case& c : {Case{"no answer", ""}, Case{"half a head", "HTTP/1.1 200 OK\r\n"},
                        Case{"half a body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}}) {
    SCOPED_TRACE(c.name);
    // One side is made a std::string because comparing two char pointers would compare addresses,
    // not text.
    if (c.name == std::string("half a head") && test_support::running_under_wine()) {
      // Wine 8's WinHTTP takes a head cut short by the time-out for a whole
      // one and then crashes in WinHttpReadData; Windows reports the time-out.
      continue;
    }
    const LoopbackSite s = site([&](const ReceivedRequest&) {
      return ScriptedReply{ScriptedReply::Action::hang, c.bytes_before_silence};
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(s.client->send(get(s.url("/"))), NetworkError);
    // Shows that the short waits set by get() are the ones in force. The steady clock keeps a
    // change of the system time out of the measurement.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  }
}

TEST_P(HttpClientTest, APeerThatAcceptsButNeverSpeaksTimesOutAsANetworkFailure) {
  test_support::SilentListener silent;
  // This site only supplies the client. The request goes to the silent listener, where an https
  // attempt already gets no answer to its TLS handshake.
  const LoopbackSite s = site(answer(200, "unused"));
  const std::string url = GetParam() + "://127.0.0.1:" + std::to_string(silent.port()) + "/";
  EXPECT_THROW(s.client->send(get(url)), NetworkError);
}

TEST_P(HttpClientTest, RefusedConnectionIsANetworkFailure) {
  const LoopbackSite s = site(answer(200, "unused"));
  const std::string url =
      GetParam() + "://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/";
  EXPECT_THROW(s.client->send(get(url)), NetworkError);
}

TEST_P(HttpClientTest, ABreakAfterTheRequestIsAnIoErrorButNotANetworkFailure) {
  const LoopbackSite s = site([](const ReceivedRequest&) {
    return ScriptedReply{ScriptedReply::Action::close, ""};
  });
  // NetworkError is caught first, so that one which is also an IoError cannot slip through the
  // last handler as a pass.
  try {
    s.client->send(get(s.url("/")));
    FAIL() << "no failure";
  } catch (const NetworkError& e) {
    FAIL() << "classed as a network failure: " << e.what();
  } catch (const common::IoError&) {
  }
  // The request reached the server once: the client did not quietly send it again after the break.
  EXPECT_EQ(s.server->requests().size(), 1u);
}

TEST_P(HttpClientTest, HeaderFieldsCannotAddLinesAndHoldOnlyVisibleAscii) {
  const LoopbackSite s = site(answer(200, "unused"));
  // Only the first pair spells out its type; the list takes its element type from it. The cases
  // are CR LF, a lone LF, non-ASCII bytes in a value and in a name, a colon in a name, and an
  // empty name.
  for (const auto& [name, value] :
       {std::pair<std::string, std::string>{"User-Agent", "a\r\nCookie: x"},
        {"User-Agent", "a\nb"},
        {"Authorization", "Bearer \xED\x95\x9C"},
        {"X-\xC3\xA9", "1"},
        {"Bad:Name", "1"},
        {"", "1"}}) {
    HttpRequest request = get(s.url("/"));
    request.headers = {{name, value}};
    EXPECT_THROW(s.client->send(request), std::invalid_argument) << name << ": " << value;
  }
  // Each refusal came before anything was sent.
  EXPECT_TRUE(s.server->requests().empty());
  // The other side of the rule: tab and space are allowed inside a value, and so is "~", the last
  // visible ASCII character.
  HttpRequest tabbed = get(s.url("/"));
  tabbed.headers = {{"X-Note", "a\tb ~"}};
  EXPECT_EQ(s.client->send(tabbed).status, 200);
}

}  // namespace
