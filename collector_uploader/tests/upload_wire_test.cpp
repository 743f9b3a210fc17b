// `send` over the system's HTTPS client against a loopback TLS server: what
// really goes over the wire, and that a redirect is never followed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "collector_uploader/token_protection.h"
#include "collector_uploader/upload_sender.h"
#include "common/errors.h"
#include "scratch_dir.h"
#include "tls_test_server.h"
#include "upload_fakes.h"

namespace collector_uploader {
namespace {

using common::Json;
using test_support::ReceivedRequest;
using test_support::TlsTestServer;

class UploadWire : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_support::clear_proxy_environment();
    ca_ = std::make_unique<test_support::TestCertificateAuthority>();
    certificate_ = ca_->issue("localhost", "127.0.0.1");
  }
  static void TearDownTestSuite() { ca_.reset(); }

  Json send_to(const TlsTestServer& server) {
    const auto client = platform::make_http_client({.ca_file = ca_->ca_file()});
    const Json config{{"origin", "https://127.0.0.1:" + std::to_string(server.port())},
                      {"username", "tester"},
                      {"token_dpapi", protect_token("wire-token", protection_)}};
    const Json body{
        {"matchId", "match.a"}, {"fileText", "{\"가\": 1}"}, {"title", "자동 수집 경기"}};
    return send(*client, protection_, config, body);
  }

  testing::FakeProtection protection_;
  static inline std::unique_ptr<test_support::TestCertificateAuthority> ca_;
  static inline test_support::ServerCertificate certificate_;
};

TEST_F(UploadWire, PostCarriesTheUploadHeadersAndBody) {
  TlsTestServer server(certificate_, [](const ReceivedRequest&) {
    return test_support::http_reply(200, R"({"status": "added", "username": "tester", "id": 7})");
  });
  EXPECT_EQ(send_to(server)["id"], 7);
  const std::vector<ReceivedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const ReceivedRequest& request = requests[0];
  EXPECT_EQ(request.request_line, "POST /.netlify/functions/account?op=collector_upload HTTP/1.1");
  const std::string origin = "https://127.0.0.1:" + std::to_string(server.port());
  using ::testing::Contains;
  using ::testing::Pair;
  EXPECT_THAT(request.headers, Contains(Pair("Content-Type", "application/json")));
  EXPECT_THAT(request.headers, Contains(Pair("Origin", origin)));
  EXPECT_THAT(request.headers, Contains(Pair("Authorization", "Bearer wire-token")));
  EXPECT_THAT(request.headers, Contains(Pair("User-Agent", "Vantrel-Collector-AutoUpload/2.2.0")));
  EXPECT_EQ(request.body,
            "{\"matchId\": \"match.a\", \"fileText\": \"{\\\"가\\\": 1}\", \"title\": \"자동 수집 "
            "경기\"}");
}

TEST_F(UploadWire, RedirectIsRefusedAndNotFollowed) {
  TlsTestServer server(certificate_, [](const ReceivedRequest&) {
    return test_support::redirect_reply(307, "/elsewhere");
  });
  try {
    send_to(server);
    ADD_FAILURE() << "redirect accepted";
  } catch (const common::ValidationError& e) {
    EXPECT_STREQ(e.what(), "업로드 서버 주소가 변경됐습니다. 연결 설정을 확인하세요.");
  }
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(UploadWire, LongReplyIsCutBeforeParsing) {
  TlsTestServer server(certificate_, [](const ReceivedRequest&) {
    return test_support::http_reply(
        200, "{\"status\": \"added\", \"pad\": \"" + std::string(30000, 'x') + "\"}");
  });
  EXPECT_THROW(send_to(server), common::ValidationError);
}

}  // namespace
}  // namespace collector_uploader
