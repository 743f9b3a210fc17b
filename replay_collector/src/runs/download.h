#pragma once
// Fetching one match's replay response from Bridge's web-replay endpoint.
#include <chrono>
#include <string>

#include "platform/http_client.h"

namespace replay_collector {

// Connecting and every wait for data; not the whole exchange.
inline constexpr std::chrono::milliseconds BRIDGE_TIMEOUT{30000};
inline constexpr int BRIDGE_REDIRECTS = 10;

// "https://" + BRIDGE_HOST + "/api/v1/web-replay/replays/" + the match ID,
// percent-encoded except for ASCII letters, digits and "-._~".
std::string replay_url(const std::string& match_id);

// The bytes of the replay response, at most MAX_BODY + 1 of them. Fails with
// the ValidationError "올바르지 않은 경기 ID입니다." for a text that is not a
// match ID, platform::HttpStatusError for a final status outside 200..299,
// platform::NetworkError when the request was never sent or a time-out
// struck, and common::IoError when the connection broke after sending.
std::string download(const std::string& match_id);

// The same through the given client and time-out.
std::string download(const std::string& match_id, platform::HttpClient& client,
                     std::chrono::milliseconds timeout = BRIDGE_TIMEOUT);

}  // namespace replay_collector
