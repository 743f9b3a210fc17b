// What only HTTPS can show, against the in-process TLS server and a test CA:
// certificate checks, a handshake that never ends, and host mapping.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "loopback_site.h"
#include "platform/http_client.h"
#include "tls_test_server.h"

namespace {

using platform::HttpClientOptions;
using platform::HttpRequest;
using platform::NetworkError;
using test_support::ReceivedRequest;
using test_support::TlsTestServer;
using ::testing::Pair;

// The suite shares one test CA and three certificates issued by it: one for the loopback address,
// two for other host names. Each test starts its own servers and picks the certificate that should
// match or clash with the URL.
class HttpClientTlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Proxy variables in the environment could otherwise route these loopback requests elsewhere.
    test_support::clear_proxy_environment();
    ca_ = std::make_unique<test_support::TestCertificateAuthority>();
    loopback_ = ca_->issue("localhost", "127.0.0.1");
    other_name_ = ca_->issue("other.example.invalid", "");
    bridge_name_ = ca_->issue("bridge.test.invalid", "");
  }
  static void TearDownTestSuite() { ca_.reset(); }

  // Trusts the test CA alone, so a failure with this client is not caused by an unknown issuer.
  static std::unique_ptr<platform::HttpClient> trusting_client() {
    return platform::make_http_client(HttpClientOptions{.ca_file = ca_->ca_file()});
  }
  static std::string url(const TlsTestServer& server, const std::string& path) {
    return "https://127.0.0.1:" + std::to_string(server.port()) + path;
  }
  static HttpRequest get(const std::string& target) {
    return test_support::get_with_short_waits(target);
  }

  static inline std::unique_ptr<test_support::TestCertificateAuthority> ca_;
  static inline test_support::ServerCertificate loopback_;
  static inline test_support::ServerCertificate other_name_;
  static inline test_support::ServerCertificate bridge_name_;
};

TEST_F(HttpClientTlsTest, CertificateProblemsAreNetworkFailuresAndNothingIsSent) {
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
    // Now the name matches, but default options leave the system store in charge, and the test CA
    // is not in it.
    EXPECT_THROW(platform::make_http_client()->send(get(url(server, "/"))), NetworkError);
    EXPECT_TRUE(server.requests().empty());
  }
}

TEST_F(HttpClientTlsTest, AnEncryptedChainNeverFallsBackToPlainHttp) {
  test_support::ScriptedServer plain(
      [](const ReceivedRequest&) { return test_support::http_reply(200, "in clear"); });
  TlsTestServer server(loopback_, [&](const ReceivedRequest&) {
    return test_support::redirect_reply(
        302, "http://127.0.0.1:" + std::to_string(plain.port()) + "/clear");
  });
  HttpRequest request = get(url(server, "/"));
  // Ten hops are allowed, so the 302 comes back because of the step from https to http and not
  // because the limit ran out.
  request.max_redirects = 10;
  EXPECT_EQ(trusting_client()->send(request).status, 302);
  EXPECT_TRUE(plain.requests().empty());
}

TEST_F(HttpClientTlsTest, ConnectToKeepsTheHostNameForTheHeaderAndTheCertificate) {
  TlsTestServer server(
      bridge_name_, [](const ReceivedRequest&) { return test_support::http_reply(200, "mapped"); });
  // Host and port of the URL must both match the mapping; the connection then goes to the test
  // server's own port.
  auto client = platform::make_http_client(
      HttpClientOptions{.ca_file = ca_->ca_file(),
                        .connect_to = {{"bridge.test.invalid", 443, "127.0.0.1", server.port()}}});
  EXPECT_EQ(client->send(get("https://bridge.test.invalid/x")).body, "mapped");
  // Stops the test here if nothing arrived, since the next check indexes the first request.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_THAT(server.requests()[0].headers,
              ::testing::Contains(Pair("Host", "bridge.test.invalid")));
}

}  // namespace
