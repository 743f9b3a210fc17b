#pragma once
// The redirect policy shared by every HttpClient implementation: each
// implementation performs one exchange (one hop); this loop decides whether
// the answer is followed.
#include <functional>
#include <string>

#include "platform/http_client.h"

namespace platform::detail {

struct HopReply {
  int status = 0;
  std::string body;
  // The redirect target as an absolute URL; empty when the answer had none.
  std::string location;
};

using Exchange = std::function<HopReply(const HttpRequest& hop)>;

// A method other than GET and POST, and header fields that could add lines
// of their own or hold anything but visible ASCII, fail with
// std::invalid_argument before any exchange.
HttpResponse follow_redirects(const HttpRequest& request, const Exchange& exchange);

// Whether the request carries a header of this name (letter case ignored).
bool has_header(const HttpRequest& request, const std::string& name);

}  // namespace platform::detail
