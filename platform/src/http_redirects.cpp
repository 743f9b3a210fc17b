#include "http_redirects.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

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

// The scheme of an absolute URL in lower case; empty when there is none.
std::string scheme_of(const std::string& url) {
  const auto end = url.find("://");
  if (end == std::string::npos) return {};
  std::string scheme = url.substr(0, end);
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

// Only to HTTP(S), and never from an encrypted exchange to a plain one: what
// the first request was promised must hold for the whole chain.
bool may_go(const std::string& from, const std::string& to) {
  const std::string target = scheme_of(to);
  if (target != "http" && target != "https") return false;
  return !(scheme_of(from) == "https" && target == "http");
}

void drop_header(HttpRequest& request, const std::string& name) {
  std::erase_if(request.headers, [&](const auto& header) { return same_name(header.first, name); });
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

void check_header_fields(const HttpRequest& request) {
  // Visible ASCII, spaces and tabs only: no line of its own, and nothing that
  // one client would send as UTF-8 and another as ISO-8859-1 (WinHTTP).
  auto bad = [](const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return (byte < 0x20 && byte != '\t') || byte >= 0x7F;
    });
  };
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || bad(name) || bad(value) || name.find(':') != std::string::npos) {
      throw std::invalid_argument("invalid HTTP header field");
    }
  }
}

}  // namespace

bool has_header(const HttpRequest& request, const std::string& name) {
  return std::any_of(request.headers.begin(), request.headers.end(),
                     [&](const auto& header) { return same_name(header.first, name); });
}

HttpResponse follow_redirects(const HttpRequest& request, const Exchange& exchange) {
  if (request.method != "GET" && request.method != "POST") {
    throw std::invalid_argument("unsupported HTTP method: " + request.method);
  }
  check_header_fields(request);
  HttpRequest hop = request;
  for (int followed = 0;; ++followed) {
    HopReply reply = exchange(hop);
    if (!is_followed_status(reply.status) || reply.location.empty() ||
        followed >= request.max_redirects || !may_go(hop.url, reply.location)) {
      return HttpResponse{reply.status, std::move(reply.body)};
    }
    hop = next_hop(hop, reply.status, reply.location);
  }
}

}  // namespace platform::detail
