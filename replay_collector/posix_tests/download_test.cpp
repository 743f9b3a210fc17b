// download() against an in-process HTTPS server that holds a certificate for
// BRIDGE_HOST, issued by a CA made by the test: the host mapping and the test
// CA need the libcurl client (POSIX). Under Wine the Windows client downloads
// from the end-to-end suite's fake Bridge instead (tests/e2e/wine).
#include "runs/download.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "common/errors.h"
#include "replay_collector/replay_payload.h"
#include "tls_test_server.h"

namespace replay_collector {
namespace {

using test_support::ReceivedRequest;
using test_support::ScriptedReply;
using test_support::TlsTestServer;
using ::testing::ElementsAre;
using ::testing::Pair;

// Keeps the test of a server that never answers short.
constexpr std::chrono::milliseconds SHORT_WAIT{300};
constexpr const char* PATH = "/api/v1/web-replay/replays/";

class DownloadTest : public ::testing::Test {
 protected:
  // The authority and both certificates are made once and shared by the tests. The two
  // certificates have the same issuer, so only the host name tells them apart.
  static void SetUpTestSuite() {
    test_support::clear_proxy_environment();
    ca_ = std::make_unique<test_support::TestCertificateAuthority>();
    bridge_ = ca_->issue(BRIDGE_HOST);
    impostor_ = ca_->issue("impostor.example.invalid");
  }
  // Releases the authority when the suite ends instead of at static destruction.
  static void TearDownTestSuite() { ca_.reset(); }

  // Sends BRIDGE_HOST's connections to the given loopback port.
  static std::string fetch(const std::string& match_id, int port) {
    // Only the connection is diverted. The URL, the Host header and the certificate check still
    // use BRIDGE_HOST, so the code under test runs as it would against the real host.
    auto client = platform::make_http_client(platform::HttpClientOptions{
        .ca_file = ca_->ca_file(), .connect_to = {{BRIDGE_HOST, 443, "127.0.0.1", port}}});
    return download(match_id, *client, SHORT_WAIT);
  }

  // Returns 0 when the download succeeds. Exceptions other than HttpStatusError pass through and
  // fail the test.
  static int status_of_failure(const std::string& match_id, int port) {
    try {
      fetch(match_id, port);
    } catch (const platform::HttpStatusError& e) {
      return e.status();
    }
    return 0;
  }

  static inline std::unique_ptr<test_support::TestCertificateAuthority> ca_;
  static inline test_support::ServerCertificate bridge_;
  static inline test_support::ServerCertificate impostor_;
};

TEST_F(DownloadTest, SendsOneGetWithTheUserAgentAndNothingElseOfItsOwn) {
  TlsTestServer server(bridge_, [](const ReceivedRequest&) {
    return test_support::http_reply(200, R"({"replayData": ""})");
  });
  EXPECT_EQ(fetch("match.abc-_.9", server.port()), R"({"replayData": ""})");
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].request_line, std::string("GET ") + PATH + "match.abc-_.9 HTTP/1.1");
  // Order counts here too, unlike in the tests that run against both clients.
  EXPECT_THAT(
      seen[0].headers,
      ElementsAre(Pair("Host", BRIDGE_HOST), Pair("User-Agent", "Vantrel-Replay-Collector/2.2.0"),
                  Pair("Accept-Encoding", "identity"), Pair("Connection", "close")));
}

TEST_F(DownloadTest, ReadsAtMostOneByteMoreThanTheLargestResponse) {
  const std::string huge(MAX_BODY + 100000, 'r');
  TlsTestServer server(bridge_,
                       [&](const ReceivedRequest&) { return test_support::http_reply(200, huge); });
  const std::string body = fetch("match.big", server.port());
  // The server offers 3100000 bytes and 3000001 are kept. The one extra byte lets a later size
  // check tell a response that is too large from one of exactly MAX_BODY.
  EXPECT_EQ(body.size(), MAX_BODY + 1);
  EXPECT_EQ(body, huge.substr(0, MAX_BODY + 1));
}

TEST_F(DownloadTest, StatusesOutside2xxFailCarryingTheStatus) {
  for (int status : {404, 503}) {
    TlsTestServer server(bridge_, [&](const ReceivedRequest&) {
      // The page sent with the error is not returned as a replay.
      return test_support::http_reply(status, "<html>login</html>");
    });
    EXPECT_EQ(status_of_failure("match.abc", server.port()), status);
  }
}

TEST_F(DownloadTest, FollowsTenRedirectsButNotElevenNorA308) {
  // /.../match.N answers with a redirect to match.N-1; match.0 is the replay.
  auto chain = [](int status) {
    return [status](const ReceivedRequest& r) {
      const auto start = r.request_line.find("match.") + 6;
      // stoi stops at the space after the number, so the rest of the request line does no harm.
      const int n = std::stoi(r.request_line.substr(start));
      if (n == 0) return test_support::http_reply(200, "replay");
      // The parentheses make a std::string first; PATH and "match." alone are two pointers and
      // cannot be added.
      return test_support::redirect_reply(status, PATH + ("match." + std::to_string(n - 1)));
    };
  };
  {
    TlsTestServer server(bridge_, chain(302));
    EXPECT_EQ(fetch("match.10", server.port()), "replay");
    // The first request plus ten redirects.
    EXPECT_EQ(server.requests().size(), 11u);
  }
  {
    TlsTestServer server(bridge_, chain(307));
    // The eleventh reply, for match.1, is still a redirect. With the limit used up, its status
    // becomes the failure.
    EXPECT_EQ(status_of_failure("match.11", server.port()), 307);
    EXPECT_EQ(server.requests().size(), 11u);
  }
  {
    TlsTestServer server(bridge_, chain(308));
    // A 308 is not followed even once, so it fails after a single request.
    EXPECT_EQ(status_of_failure("match.1", server.port()), 308);
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

TEST_F(DownloadTest, NetworkFailures) {
  {
    SCOPED_TRACE("accepted and never answered");
    TlsTestServer server(bridge_, [](const ReceivedRequest&) {
      return ScriptedReply{ScriptedReply::Action::hang, ""};
    });
    EXPECT_THROW(fetch("match.abc", server.port()), platform::NetworkError);
  }
  {
    SCOPED_TRACE("refused");
    EXPECT_THROW(fetch("match.abc", test_support::closed_port()), platform::NetworkError);
  }
  {
    SCOPED_TRACE("certificate for another host name");
    // The issuer is accepted but the name is not. The handshake fails before a request is sent,
    // which is why the server has seen none.
    TlsTestServer server(
        impostor_, [](const ReceivedRequest&) { return test_support::http_reply(200, "replay"); });
    EXPECT_THROW(fetch("match.abc", server.port()), platform::NetworkError);
    EXPECT_TRUE(server.requests().empty());
  }
}

TEST_F(DownloadTest, RefusesATextThatIsNotAMatchIdBeforeConnecting) {
  TlsTestServer server(bridge_,
                       [](const ReceivedRequest&) { return test_support::http_reply(200, "x"); });
  // Nothing after the prefix, a capital letter, a space, and a line break at the end, which a
  // loosely anchored pattern would let through.
  for (const char* bad : {"match.", "Match.abc", "match.a b", "match.abc\n"}) {
    try {
      fetch(bad, server.port());
      ADD_FAILURE() << bad;
    } catch (const common::ValidationError& e) {
      EXPECT_STREQ(e.what(), "올바르지 않은 경기 ID입니다.");
    }
  }
  // The server was there to answer, so the refusals came from the check of the ID alone.
  EXPECT_TRUE(server.requests().empty());
}

TEST(ReplayUrl, PercentEncodesAllButUnreservedCharacters) {
  EXPECT_EQ(replay_url("match.aZ9-_.~"),
            std::string("https://") + BRIDGE_HOST + PATH + "match.aZ9-_.~");
  // The slash is encoded too, so an ID cannot add a path segment. "é" is two bytes in UTF-8 and
  // becomes %C3%A9. replay_url itself does not reject such a text; download() does that.
  EXPECT_EQ(replay_url("a b/é?"),
            std::string("https://") + BRIDGE_HOST + PATH + "a%20b%2F%C3%A9%3F");
}

}  // namespace
}  // namespace replay_collector
