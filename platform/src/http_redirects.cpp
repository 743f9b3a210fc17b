#include "http_redirects.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "common/secret.h"

namespace platform::detail {
namespace {

bool is_followed_status(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307;
}

bool same_name(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// A dropped value is wiped: it may be a credential.
void drop_header(HttpRequest& request, const std::string& name) {
  std::erase_if(request.headers, [&](auto& header) {
    if (!same_name(header.first, name)) return false;
    common::wipe(header.second);
    return true;
  });
}

bool is_https(const std::string& url) {
  constexpr std::string_view scheme = "https://";
  return url.size() >= scheme.size() &&
         same_name(url.substr(0, scheme.size()), std::string(scheme));
}

// A redirect from https elsewhere would carry the exchange without TLS.
bool may_follow(const HttpRequest& hop, const HopReply& reply) {
  return is_followed_status(reply.status) && !reply.location.empty() &&
         (is_https(reply.location) || !is_https(hop.url));
}

HttpRequest next_hop(const HttpRequest& previous, int status, const std::string& location) {
  HttpRequest hop = previous;
  hop.url = location;
  drop_header(hop, "Authorization");
  if (status != 307) {
    hop.method = "GET";
    hop.body.clear();
    drop_header(hop, "Content-Type");
  }
  return hop;
}

}  // namespace

bool has_header(const HttpRequest& request, const std::string& name) {
  return std::any_of(request.headers.begin(), request.headers.end(),
                     [&](const auto& header) { return same_name(header.first, name); });
}

HttpResponse follow_redirects(const HttpRequest& request, const Exchange& exchange) {
  // The request itself goes first, uncopied; later hops never carry its
  // credentials.
  HopReply reply = exchange(request);
  HttpRequest hop;
  const HttpRequest* last = &request;
  for (int followed = 0; followed < request.max_redirects && may_follow(*last, reply); ++followed) {
    hop = next_hop(*last, reply.status, reply.location);
    last = &hop;
    reply = exchange(hop);
  }
  return HttpResponse{reply.status, std::move(reply.body)};
}

void check_header_fields(const HttpRequest& request) {
  auto bad = [](const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
  };
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || bad(name) || bad(value) || name.find(':') != std::string::npos) {
      throw std::invalid_argument("invalid HTTP header field");
    }
  }
}

}  // namespace platform::detail
