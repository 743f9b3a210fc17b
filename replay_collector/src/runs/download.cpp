/*
 * Fetches one match's replay response over HTTPS. The one-argument download makes a client and
 * passes it to the other overload, which checks the ID, builds the address with replay_url and
 * sends the request with limits on time, size and redirects. The body is returned as received,
 * without a look at its content.
 */
#include "runs/download.h"

#include "common/errors.h"
#include "common/version.h"
#include "replay_collector/replay_payload.h"
#include "runs/match_links.h"

namespace replay_collector {
namespace {

constexpr std::string_view USER_AGENT = "Vantrel-Replay-Collector/" COLLECTOR_VERSION;

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes; a space (0x20)
// becomes "%20".
std::string percent_encode(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (is_unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 0x0F];
    }
  }
  return out;
}

}  // namespace

std::string replay_url(const std::string& match_id) {
  return std::string("https://") + BRIDGE_HOST + "/api/v1/web-replay/replays/" +
         percent_encode(match_id);
}

std::string download(const std::string& match_id) {
  return download(match_id, *platform::make_http_client());
}

std::string download(const std::string& match_id, platform::HttpClient& client,
                     std::chrono::milliseconds timeout) {
  if (!is_match_id(match_id)) throw common::ValidationError("올바르지 않은 경기 ID입니다.");
  platform::HttpRequest request;
  request.url = replay_url(match_id);
  // The only header of our own; the client adds just what HTTP/1.1 needs.
  request.headers = {{"User-Agent", std::string(USER_AGENT)}};
  request.connect_timeout = timeout;
  request.idle_timeout = timeout;
  // The extra byte makes an oversized body visible: validate_response refuses more than MAX_BODY
  // bytes, and a body cut at exactly MAX_BODY would pass that check.
  request.max_body_bytes = MAX_BODY + 1;
  request.max_redirects = BRIDGE_REDIRECTS;
  platform::HttpResponse response = client.send(request);
  if (response.status < 200 || response.status > 299) {
    throw platform::HttpStatusError(
        response.status,
        "Bridge가 HTTP " + std::to_string(response.status) + " 상태로 응답했습니다.");
  }
  return std::move(response.body);
}

}  // namespace replay_collector
