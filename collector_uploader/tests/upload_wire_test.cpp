// `send` over the system's HTTP client against a loopback server (plain HTTP
// everywhere, HTTPS too where the build has a TLS test server): what really
// goes over the wire, and that a redirect is never followed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "collector_uploader/token_protection.h"
#include "collector_uploader/upload_sender.h"
#include "common/errors.h"
#include "loopback_site.h"
#include "upload_fakes.h"

namespace collector_uploader {
namespace {

using common::Json;
using test_support::LoopbackSite;
using test_support::ReceivedRequest;

class UploadWire : public ::testing::TestWithParam<std::string> {
 protected:
  // Runs once, before the first test: a proxy set in the environment could otherwise draw the
  // requests away from the loopback server.
  static void SetUpTestSuite() { test_support::clear_proxy_environment(); }

  LoopbackSite site(test_support::RequestHandler handler) {
    return test_support::open_loopback_site(GetParam(), std::move(handler));
  }

  // The same fake protects the token here and reads it back inside `send`, so the test does not
  // depend on the system's protection. The origin comes from the running site, and the request
  // goes through that site's own client.
  Json send_to(const LoopbackSite& site) {
    const Json config{{"origin", site.url("")},
                      {"username", "tester"},
                      {"token_dpapi", protect_token("wire-token", protection_)}};
    const Json body{
        {"matchId", "match.a"}, {"fileText", "{\"가\": 1}"}, {"title", "자동 수집 경기"}};
    return send(*site.client, protection_, config, body);
  }

  testing::FakeProtection protection_;
};

// The scheme becomes the suffix of the test name, so each must be unique and hold only characters
// GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Schemes, UploadWire, ::testing::ValuesIn(test_support::loopback_schemes()),
                         [](const auto& info) { return info.param; });

TEST_P(UploadWire, PostCarriesTheUploadHeadersAndBody) {
  const LoopbackSite s = site([](const ReceivedRequest&) {
    return test_support::http_reply(200, R"({"status": "added", "username": "tester", "id": 7})");
  });
  EXPECT_EQ(send_to(s)["id"], 7);
  const std::vector<ReceivedRequest> requests = s.server->requests();
  ASSERT_EQ(requests.size(), 1u);
  const ReceivedRequest& request = requests[0];
  EXPECT_EQ(request.request_line, "POST /.netlify/functions/account?op=collector_upload HTTP/1.1");
  using ::testing::Contains;
  using ::testing::Pair;
  // Looks for single headers instead of comparing the whole list, since a real HTTP client adds
  // its own, such as Host.
  EXPECT_THAT(request.headers, Contains(Pair("Content-Type", "application/json")));
  EXPECT_THAT(request.headers, Contains(Pair("Origin", s.url(""))));
  EXPECT_THAT(request.headers, Contains(Pair("Authorization", "Bearer wire-token")));
  EXPECT_THAT(request.headers, Contains(Pair("User-Agent", "Vantrel-Collector-AutoUpload/2.2.0")));
  EXPECT_EQ(request.body,
            "{\"matchId\": \"match.a\", \"fileText\": \"{\\\"가\\\": 1}\", \"title\": \"자동 수집 "
            "경기\"}");
}

TEST_P(UploadWire, RedirectIsRefusedAndNotFollowed) {
  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    // Each status gets a new site, so the request count starts at zero. The handler may hold
    // `status` by reference because the site ends with the same loop pass.
    const LoopbackSite s = site(
        [&](const ReceivedRequest&) { return test_support::redirect_reply(status, "/elsewhere"); });
    try {
      send_to(s);
      ADD_FAILURE() << "redirect accepted";
    } catch (const common::ValidationError& e) {
      EXPECT_STREQ(e.what(), "업로드 서버 주소가 변경됐습니다. 연결 설정을 확인하세요.");
    }
    // "/elsewhere" is a relative target on this same server, so following it would show up as a
    // second request.
    EXPECT_EQ(s.server->requests().size(), 1u);
  }
}

TEST_P(UploadWire, LongReplyIsCutBeforeParsing) {
  const LoopbackSite s = site([](const ReceivedRequest&) {
    // The full reply is valid JSON of 28 + 30000 + 2 = 30030 bytes. Cut at 20000, it ends inside
    // the "pad" string after 19972 letters, so parsing fails; without the cut it would be accepted
    // and the test would fail.
    return test_support::http_reply(
        200, "{\"status\": \"added\", \"pad\": \"" + std::string(30000, 'x') + "\"}");
  });
  EXPECT_THROW(send_to(s), common::ValidationError);
}

}  // namespace
}  // namespace collector_uploader
