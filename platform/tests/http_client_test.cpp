// The libcurl client against an in-process HTTPS server with a test CA.
#include "platform/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "tls_test_server.h"

namespace {

using platform::HttpClientOptions;
using platform::HttpRequest;
using platform::NetworkError;
using test_support::ReceivedRequest;
using test_support::ScriptedReply;
using test_support::TlsTestServer;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

constexpr std::chrono::milliseconds SHORT_WAIT{300};

class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_support::clear_proxy_environment();
    ca_ = std::make_unique<test_support::TestCertificateAuthority>();
    loopback_ = ca_->issue("localhost", "127.0.0.1");
    other_name_ = ca_->issue("other.example.invalid", "");
    bridge_name_ = ca_->issue("bridge.test.invalid", "");
  }
  static void TearDownTestSuite() { ca_.reset(); }

  static std::unique_ptr<platform::HttpClient> trusting_client() {
    return platform::make_http_client(HttpClientOptions{.ca_file = ca_->ca_file()});
  }
  static std::string url(const TlsTestServer& server, const std::string& path) {
    return "https://127.0.0.1:" + std::to_string(server.port()) + path;
  }
  static HttpRequest get(const std::string& target) {
    HttpRequest request;
    request.url = target;
    request.connect_timeout = SHORT_WAIT;
    request.idle_timeout = SHORT_WAIT;
    return request;
  }

  static inline std::unique_ptr<test_support::TestCertificateAuthority> ca_;
  static inline test_support::ServerCertificate loopback_;
  static inline test_support::ServerCertificate other_name_;
  static inline test_support::ServerCertificate bridge_name_;
};

TEST_F(HttpClientTest, GetSendsOnlyTheGivenHeadersAndThoseOfAPlainClient) {
  TlsTestServer server(loopback_,
                       [](const ReceivedRequest&) { return test_support::http_reply(200, "ok"); });
  HttpRequest request = get(url(server, "/api/item?x=1"));
  request.headers = {{"User-Agent", "Test-Agent/1.0"}};
  const auto response = trusting_client()->send(request);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "ok");
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].request_line, "GET /api/item?x=1 HTTP/1.1");
  EXPECT_THAT(seen[0].headers,
              ElementsAre(Pair("Host", "127.0.0.1:" + std::to_string(server.port())),
                          Pair("User-Agent", "Test-Agent/1.0"), Pair("Accept-Encoding", "identity"),
                          Pair("Connection", "close")));
}

TEST_F(HttpClientTest, PostSendsTheBodyWithItsLengthAndNoExtraHeaders) {
  TlsTestServer server(loopback_,
                       [](const ReceivedRequest&) { return test_support::http_reply(200, "{}"); });
  HttpRequest request = get(url(server, "/upload"));
  request.method = "POST";
  request.body = std::string(5000, 'x');  // long enough for libcurl to think of Expect
  request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer t"}};
  trusting_client()->send(request);
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].request_line, "POST /upload HTTP/1.1");
  EXPECT_EQ(seen[0].body, request.body);
  EXPECT_THAT(
      seen[0].headers,
      UnorderedElementsAre(Pair("Host", "127.0.0.1:" + std::to_string(server.port())),
                           Pair("Content-Type", "application/json"),
                           Pair("Authorization", "Bearer t"), Pair("Accept-Encoding", "identity"),
                           Pair("Connection", "close"), Pair("Content-Length", "5000")));
}

TEST_F(HttpClientTest, BodyIsCutAtTheCapAndShortBodiesComeWhole) {
  const std::string big(200000, 'b');
  TlsTestServer server(loopback_, [&](const ReceivedRequest& r) {
    return test_support::http_reply(
        200, r.request_line.find("/big") != std::string::npos ? big : "small");
  });
  HttpRequest request = get(url(server, "/big"));
  request.max_body_bytes = 1001;
  EXPECT_EQ(trusting_client()->send(request).body, big.substr(0, 1001));
  request.url = url(server, "/small");
  EXPECT_EQ(trusting_client()->send(request).body, "small");
}

TEST_F(HttpClientTest, ErrorStatusesAreReturnedWithTheirBodies) {
  for (int status : {404, 503, 500, 401}) {
    TlsTestServer server(loopback_, [&](const ReceivedRequest&) {
      return test_support::http_reply(status, "why " + std::to_string(status));
    });
    const auto response = trusting_client()->send(get(url(server, "/")));
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(response.body, "why " + std::to_string(status));
  }
}

// Serves /hop/N as a redirect with the given status to /hop/N-1 (relative),
// and /hop/0 as 200 "arrived".
test_support::RequestHandler chain(int status) {
  return [status](const ReceivedRequest& r) {
    const auto start = r.request_line.find("/hop/") + 5;
    const int n = std::stoi(r.request_line.substr(start, r.request_line.find(' ', start) - start));
    if (n == 0) return test_support::http_reply(200, "arrived");
    return test_support::redirect_reply(status, "/hop/" + std::to_string(n - 1));
  };
}

TEST_F(HttpClientTest, RedirectChainsAreFollowedUpToTheLimit) {
  struct Case {
    int status;
    int chain;
    int limit;
    int expected_status;
    std::size_t expected_requests;
  };
  for (const Case& c :
       {Case{302, 10, 10, 200, 11}, Case{302, 11, 10, 302, 11}, Case{301, 3, 10, 200, 4},
        Case{303, 1, 10, 200, 2}, Case{307, 1, 10, 200, 2}, Case{302, 1, 0, 302, 1},
        Case{308, 1, 10, 308, 1}}) {
    SCOPED_TRACE("status " + std::to_string(c.status) + " chain " + std::to_string(c.chain));
    TlsTestServer server(loopback_, chain(c.status));
    HttpRequest request = get(url(server, "/hop/" + std::to_string(c.chain)));
    request.max_redirects = c.limit;
    const auto response = trusting_client()->send(request);
    EXPECT_EQ(response.status, c.expected_status);
    EXPECT_EQ(server.requests().size(), c.expected_requests);
  }
}

TEST_F(HttpClientTest, RedirectsChangeThePostAsUsualAndDropCredentials) {
  for (int status : {302, 303, 307}) {
    TlsTestServer server(loopback_, chain(status));
    HttpRequest request = get(url(server, "/hop/1"));
    request.method = "POST";
    request.body = "data";
    request.headers = {{"Content-Type", "text/plain"}, {"Authorization", "Bearer secret"}};
    request.max_redirects = 1;
    EXPECT_EQ(trusting_client()->send(request).status, 200);
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    const bool repeated = status == 307;
    EXPECT_EQ(seen[1].request_line, std::string(repeated ? "POST" : "GET") + " /hop/0 HTTP/1.1");
    EXPECT_EQ(seen[1].body, repeated ? "data" : "");
    for (const auto& [name, value] : seen[1].headers) EXPECT_NE(name, "Authorization");
  }
}

TEST_F(HttpClientTest, RedirectFromHttpsToAnotherSchemeIsReturnedNotFollowed) {
  for (const std::string scheme : {"http", "HTTP", "ftp"}) {
    SCOPED_TRACE(scheme);
    TlsTestServer server(loopback_, [&](const ReceivedRequest&) {
      return test_support::redirect_reply(302, scheme + "://127.0.0.1:9/replay");
    });
    HttpRequest request = get(url(server, "/hop/1"));
    request.max_redirects = 10;
    EXPECT_EQ(trusting_client()->send(request).status, 302);
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

TEST_F(HttpClientTest, ABodyThatEndsEarlyIsReturnedAsFarAsItCame) {
  TlsTestServer server(loopback_, [](const ReceivedRequest&) {
    return ScriptedReply{ScriptedReply::Action::respond,
                         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"};
  });
  EXPECT_EQ(trusting_client()->send(get(url(server, "/"))).body, "abc");
}

TEST_F(HttpClientTest, TimeOutsAreNetworkFailures) {
  struct Case {
    const char* name;
    std::string bytes_before_silence;
  };
  for (const Case& c : {Case{"no answer", ""}, Case{"half a head", "HTTP/1.1 200 OK\r\n"},
                        Case{"half a body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}}) {
    SCOPED_TRACE(c.name);
    TlsTestServer server(loopback_, [&](const ReceivedRequest&) {
      return ScriptedReply{ScriptedReply::Action::hang, c.bytes_before_silence};
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(trusting_client()->send(get(url(server, "/"))), NetworkError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  }
}

TEST_F(HttpClientTest, AServerThatNeverCompletesTheHandshakeTimesOutAsANetworkFailure) {
  test_support::SilentListener silent;
  EXPECT_THROW(
      trusting_client()->send(get("https://127.0.0.1:" + std::to_string(silent.port()) + "/")),
      NetworkError);
}

TEST_F(HttpClientTest, RefusedConnectionIsANetworkFailure) {
  EXPECT_THROW(trusting_client()->send(
                   get("https://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/")),
               NetworkError);
}

TEST_F(HttpClientTest, CertificateProblemsAreNetworkFailuresAndNothingIsSent) {
  {
    SCOPED_TRACE("wrong host name");
    TlsTestServer server(other_name_,
                         [](const ReceivedRequest&) { return test_support::http_reply(200, "x"); });
    EXPECT_THROW(trusting_client()->send(get(url(server, "/"))), NetworkError);
    EXPECT_TRUE(server.requests().empty());
  }
  {
    SCOPED_TRACE("CA not in the system store");
    TlsTestServer server(loopback_,
                         [](const ReceivedRequest&) { return test_support::http_reply(200, "x"); });
    EXPECT_THROW(platform::make_http_client()->send(get(url(server, "/"))), NetworkError);
    EXPECT_TRUE(server.requests().empty());
  }
}

TEST_F(HttpClientTest, ABreakAfterTheRequestIsAnIoErrorButNotANetworkFailure) {
  TlsTestServer server(loopback_, [](const ReceivedRequest&) {
    return ScriptedReply{ScriptedReply::Action::close, ""};
  });
  try {
    trusting_client()->send(get(url(server, "/")));
    FAIL() << "no failure";
  } catch (const NetworkError& e) {
    FAIL() << "classed as a network failure: " << e.what();
  } catch (const common::IoError&) {
  }
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpClientTest, ConnectToKeepsTheHostNameForTheHeaderAndTheCertificate) {
  TlsTestServer server(
      bridge_name_, [](const ReceivedRequest&) { return test_support::http_reply(200, "mapped"); });
  auto client = platform::make_http_client(
      HttpClientOptions{.ca_file = ca_->ca_file(),
                        .connect_to = {{"bridge.test.invalid", 443, "127.0.0.1", server.port()}}});
  EXPECT_EQ(client->send(get("https://bridge.test.invalid/x")).body, "mapped");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_THAT(server.requests()[0].headers,
              ::testing::Contains(Pair("Host", "bridge.test.invalid")));
}

TEST_F(HttpClientTest, HeaderFieldsCannotAddLines) {
  HttpRequest request = get("https://127.0.0.1:1/");
  request.headers = {{"User-Agent", "a\r\nCookie: x"}};
  EXPECT_THROW(trusting_client()->send(request), std::invalid_argument);
}

}  // namespace
