/*
 * Posts one JSON body to the configured upload server and returns the parsed reply. send fills the
 * request from the configuration, recovers the token from its protected form just long enough to
 * build the Authorization header, and hands the request to the given client. The status is judged
 * after the token's scope has closed, and a status outside 2xx throws, so a returned value means a
 * 2xx reply that parsed as JSON.
 */
#include "collector_uploader/upload_sender.h"

#include <string>

#include "collector_uploader/token_protection.h"
#include "common/errors.h"
#include "common/json_write.h"
#include "common/secret.h"
#include "common/utf8.h"

namespace collector_uploader {

namespace {

constexpr const char* ADDRESS_CHANGED = "업로드 서버 주소가 변경됐습니다. 연결 설정을 확인하세요.";

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

constexpr std::string_view BEARER = "Bearer ";

// A missing key and a value that is not a string end in the same ValidationError, so no JSON type
// error reaches the caller.
std::string token_text(const common::Json& config) {
  const auto it = config.find("token_dpapi");
  if (it == config.end() || !it->is_string()) {
    throw common::ValidationError("업로드 연결 정보가 없습니다.");
  }
  return it->get<std::string>();
}

}  // namespace

common::Json send(platform::HttpClient& client, platform::DataProtection& protection,
                  const common::Json& config, const common::Json& body) {
  const std::string origin = config.at("origin").get<std::string>();

  platform::HttpRequest request;
  request.method = "POST";
  request.url = origin + std::string(UPLOAD_PATH);
  request.body = common::to_compact(body);
  request.connect_timeout = UPLOAD_TIMEOUT;
  request.idle_timeout = UPLOAD_TIMEOUT;
  request.max_body_bytes = MAX_REPLY_BYTES;
  // With no redirects allowed, a 3xx status is left for the check after the send, and the token is
  // not carried on to another address.
  request.max_redirects = 0;

  // Declared outside the block so that the reply outlives the token and its header.
  platform::HttpResponse response;
  {
    // The token exists twice: as read back, and in the header, which is
    // built in place so that no temporary holds a third copy.
    std::string token = read_token(token_text(config), protection);
    const common::WipeOnExit wipe_token(token);
    // Four headers follow. Without the reserve, appending User-Agent could move the vector's
    // elements and leave the authorization reference, and the guard that wipes it, pointing at
    // freed memory.
    request.headers.reserve(4);
    request.headers.emplace_back("Content-Type", "application/json");
    request.headers.emplace_back("Origin", origin);
    std::string& authorization = request.headers.emplace_back("Authorization", "").second;
    const common::WipeOnExit wipe_authorization(authorization);
    // Reserved to the full length, so a 20 character token gives 27, because growing during the
    // appends would leave partial copies of the token in released memory.
    authorization.reserve(BEARER.size() + token.size());
    authorization.append(BEARER).append(token);
    request.headers.emplace_back("User-Agent", std::string(UPLOAD_USER_AGENT));
    response = client.send(request);
  }

  // Tested before the range check, which would otherwise report a 302 as a plain IoError. A 304 is
  // not in the list and does go there.
  if (is_redirect(response.status)) throw common::ValidationError(ADDRESS_CHANGED);
  if (response.status < 200 || response.status > 299) {
    throw common::IoError("HTTP Error " + std::to_string(response.status));
  }
  const std::string_view reply = std::string_view(response.body).substr(0, MAX_REPLY_BYTES);
  return common::parse_json(common::skip_bom(reply));
}

}  // namespace collector_uploader
