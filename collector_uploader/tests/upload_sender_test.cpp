/*
 * Checks `send` without a network: a fake client records each request and hands back a reply the
 * test has set, and a fake protection stands in for the system's. The fixture supplies a valid
 * config and body, and a test changes one of them, or the reply, before it sends. The checks then
 * cover the exact request, the error type for each kind of failure, and that an unreadable token
 * stops the send before the client is reached.
 */
#include "collector_uploader/upload_sender.h"

#include <gtest/gtest.h>

#include "collector_uploader/token_protection.h"
#include "common/errors.h"
#include "common/json_write.h"
#include "upload_fakes.h"

namespace collector_uploader {
namespace {

using common::Json;
using testing::FakeHttpClient;
using testing::FakeProtection;

constexpr const char* TOKEN = "very-secret-token";

// `protection` must stay declared above `config`, whose initializer already calls protect_token
// with it. GoogleTest builds a new fixture for each test, so request and call counts start afresh.
class UploadSender : public ::testing::Test {
 protected:
  FakeHttpClient client;
  FakeProtection protection;
  Json config{{"enabled", true},
              {"origin", "HTTPS://Upload.example:8443"},
              {"username", "tester"},
              {"token_dpapi", protect_token(TOKEN, protection)}};
  // The line break, inner quotes and Korean text exercise escaping: the expected body escapes the
  // first two and keeps the Korean as raw UTF-8, with the keys in this order.
  Json body{{"matchId", "match.a"},
            {"fileText", "{\r\n  \"a\": \"가\"\r\n}"},
            {"title", "자동 수집 경기"}};

  Json send_once() { return send(client, protection, config, body); }
};

TEST_F(UploadSender, RequestCarriesExactlyTheUploadHeadersAndBody) {
  const Json reply = send_once();
  EXPECT_EQ(reply, common::parse_json(client.response.body));
  ASSERT_EQ(client.requests.size(), 1u);
  const platform::HttpRequest& request = client.requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url,
            "HTTPS://Upload.example:8443/.netlify/functions/account?op=collector_upload");
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"Content-Type", "application/json"},
      {"Origin", "HTTPS://Upload.example:8443"},
      {"Authorization", std::string("Bearer ") + TOKEN},
      {"User-Agent", "Vantrel-Collector-AutoUpload/2.2.0"}};
  // Comparing whole vectors also fixes the order of the headers and rules out an extra one.
  EXPECT_EQ(request.headers, headers);
  EXPECT_EQ(request.body,
            "{\"matchId\": \"match.a\", \"fileText\": \"{\\r\\n  \\\"a\\\": \\\"가\\\"\\r\\n}\", "
            "\"title\": \"자동 수집 경기\"}");
  EXPECT_EQ(request.connect_timeout, std::chrono::seconds(60));
  EXPECT_EQ(request.idle_timeout, std::chrono::seconds(60));
  EXPECT_EQ(request.max_body_bytes, 20000u);
  EXPECT_EQ(request.max_redirects, 0);
}

// A token kept from the first send would leave the count at 1.
TEST_F(UploadSender, TokenIsReadBackForEveryRequest) {
  send_once();
  send_once();
  EXPECT_EQ(protection.unprotect_calls, 2);
}

TEST_F(UploadSender, TokenThatCannotBeReadBackSendsNothing) {
  for (const Json& token : {Json("QUJD"), Json("not base64 \xC3\xA9"), Json(5), Json()}) {
    config["token_dpapi"] = token;
    // Turns the null case into a missing key, so four cases run: two bad strings, a number and no
    // entry.
    if (token.is_null()) config.erase("token_dpapi");
    EXPECT_ANY_THROW(send_once()) << token;
  }
  EXPECT_TRUE(client.requests.empty());
}

TEST_F(UploadSender, StatusesOutside2xxFailWithoutTokenInTheMessage) {
  // 300 and 304 are 3xx too, yet are expected as IoError like 404, not as a changed address.
  const std::pair<int, bool> cases[] = {// status, is a refused redirect
                                        {301, true},  {302, true},  {303, true},  {307, true},
                                        {308, true},  {300, false}, {304, false}, {401, false},
                                        {404, false}, {500, false}, {199, false}};
  for (const auto& [status, redirect] : cases) {
    client.response = {status, R"({"status": "added", "username": "tester", "id": 1})"};
    try {
      send_once();
      ADD_FAILURE() << status;
    } catch (const common::ValidationError& e) {
      EXPECT_TRUE(redirect) << status;
      EXPECT_STREQ(e.what(), "업로드 서버 주소가 변경됐습니다. 연결 설정을 확인하세요.");
    } catch (const common::IoError& e) {
      EXPECT_FALSE(redirect) << status;
      EXPECT_EQ(std::string(e.what()).find(TOKEN), std::string::npos);
    }
  }
  for (const int status : {200, 201, 299}) {
    // Only the status changes; the body left by the last case above still holds id 1.
    client.response.status = status;
    EXPECT_EQ(send_once()["id"], 1) << status;
  }
}

TEST_F(UploadSender, ReplyIsCutAt20000BytesBeforeParsing) {
  // 3 bytes of mark, 23 of JSON and 30000 spaces make 30026. The cut falls among the spaces, so
  // the object still parses.
  client.response.body = "\xEF\xBB\xBF{\"status\": \"duplicate\"}" + std::string(30000, ' ');
  EXPECT_EQ(send_once(), (Json{{"status", "duplicate"}}));

  // 7 + 19992 + 2 bytes: the cut drops the closing brace, which leaves invalid JSON. One letter
  // fewer fits exactly.
  client.response.body = "{\"x\": \"" + std::string(19992, 'a') + "\"}";  // 20001 bytes
  EXPECT_THROW(send_once(), common::ValidationError);
  client.response.body = "{\"x\": \"" + std::string(19991, 'a') + "\"}";  // 20000 bytes
  EXPECT_NO_THROW(send_once());
}

TEST_F(UploadSender, NetworkFailuresPassThrough) {
  class FailingClient : public platform::HttpClient {
   public:
    platform::HttpResponse send(const platform::HttpRequest&) override {
      throw platform::NetworkError("connection refused");
    }
  } failing;
  // The client's own exception type must reach the caller, not one of the types used for bad
  // statuses.
  EXPECT_THROW(send(failing, protection, config, body), platform::NetworkError);
}

// The system's own protection reads back no token that it did not protect:
// POSIX refuses every token, Windows one protected by another party.
TEST_F(UploadSender, ATokenTheSystemDidNotProtectFailsEverySend) {
  EXPECT_THROW(send(client, platform::user_data_protection(), config, body), common::IoError);
  EXPECT_TRUE(client.requests.empty());
  // The default sender too: it fails on the token before connecting anywhere.
  config["origin"] = "https://127.0.0.1:1";
  EXPECT_THROW(make_https_sender()(config, body), common::IoError);
}

}  // namespace
}  // namespace collector_uploader
