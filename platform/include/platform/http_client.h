#pragma once
// HTTP(S) client behind an interface (libcurl on POSIX, WinHTTP on Windows),
// so that the collector's download, the upload sender and the start-up
// hand-off can be tested against fakes.
#include <chrono>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"

namespace platform {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  // Sent as given; the client adds only what a plain HTTP/1.1 client must
  // (Host, Content-Length for a body, Connection: close, no content coding).
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds connect_timeout{30000};
  // Longest wait for data at any moment (not for the whole exchange).
  std::chrono::milliseconds idle_timeout{30000};
  // At most this many body bytes are read; the rest is left unread.
  std::size_t max_body_bytes = std::numeric_limits<std::size_t>::max();
  // Statuses 301, 302, 303 and 307 are followed at most this many times in a
  // row; 0 never follows. A longer chain returns the last redirect response.
  int max_redirects = 0;
};

struct HttpResponse {
  int status = 0;
  std::string body;
};

// The request was never sent (name resolution, refused connection, TLS or
// certificate failure, failure while connecting or sending), or a time-out
// struck at any point.
class NetworkError : public common::IoError {
 public:
  using common::IoError::IoError;
};

// Any other failure after the request was sent (connection closed before the
// status line, reset while reading, invalid HTTP) is a plain common::IoError.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Returns the final response whatever its status.
  virtual HttpResponse send(const HttpRequest& request) = 0;
};

// TLS verifies the certificate and host name against the system trust store;
// the system's proxy settings apply; no cookies are ever kept or sent.
std::unique_ptr<HttpClient> make_http_client();

}  // namespace platform
