#pragma once
// The bytes of the server's replies: the framed replies of the routes and the
// HTTP layer's own error pages.
#include <chrono>
#include <string>
#include <string_view>

#include "common/version.h"

namespace replay_collector {

inline constexpr std::string_view SERVER_NAME = "VantrelCollector/" COLLECTOR_VERSION;
inline constexpr std::string_view JSON_CONTENT_TYPE = "application/json; charset=utf-8";

// "Sun, 06 Nov 1994 08:49:37 GMT".
std::string http_date(std::chrono::system_clock::time_point when);

std::string_view reason_phrase(int status);

// Status line, Server, Date, the six fixed headers, an empty line and the body;
// no Content-Length (the end of the connection ends the body).
std::string format_reply(int status, std::string_view content_type, std::string_view body,
                         std::chrono::system_clock::time_point now);

// The HTTP layer's refusal: Connection: close, an HTML page and its
// Content-Length; the page is left out for a HEAD request.
std::string format_layer_error(int status, bool head_request,
                               std::chrono::system_clock::time_point now);

}  // namespace replay_collector
