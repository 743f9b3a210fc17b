/*
 * Pairs a scripted server with a client for one scheme, leaving "https" to detail::open_tls_site,
 * and forms the URLs that reach that server.
 */
#include "loopback_site.h"

namespace test_support {

std::string LoopbackSite::url(const std::string& target) const {
  // The system picks the port when the server opens, so it is read from the live server.
  return scheme + "://127.0.0.1:" + std::to_string(server->port()) + target;
}

platform::HttpRequest get_with_short_waits(const std::string& url) {
  platform::HttpRequest request;
  request.url = url;
  request.connect_timeout = std::chrono::milliseconds(300);
  request.idle_timeout = std::chrono::milliseconds(300);
  return request;
}

LoopbackSite open_loopback_site(const std::string& scheme, RequestHandler handler) {
  if (scheme == "https") return detail::open_tls_site(std::move(handler));
  return LoopbackSite{scheme, std::make_unique<ScriptedServer>(std::move(handler)),
                      platform::make_http_client()};
}

}  // namespace test_support
