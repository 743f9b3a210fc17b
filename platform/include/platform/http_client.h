#pragma once
// HTTP(S) client behind an interface (libcurl on POSIX, WinHTTP on Windows),
// so that the collector's download, the upload sender and the start-up
// hand-off can be tested against fakes.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"

namespace platform {

struct HttpRequest {
  // "GET" or "POST".
  std::string method = "GET";
  std::string url;
  // Sent as given (visible ASCII only); the client adds only what a plain
  // HTTP/1.1 client sends: Host, Content-Length for a POST,
  // "Accept-Encoding: identity" and "Connection: close". No cookie or
  // credential is ever added.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds connect_timeout{30000};
  // Longest wait for data at any moment (not for the whole exchange).
  std::chrono::milliseconds idle_timeout{30000};
  // At most this many body bytes are read; the rest is left unread and the
  // connection closed.
  std::size_t max_body_bytes = std::numeric_limits<std::size_t>::max();
  // Statuses 301, 302, 303 and 307 are followed at most this many times in a
  // row; 0 never follows. A longer chain returns the last redirect response,
  // and so does a redirect to anything but http(s) or from https to http.
  // 307 repeats the request; the others continue with a GET without body.
  // An Authorization header is never carried across a redirect.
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

// A final status that the caller does not accept (the client itself returns
// every status; callers throw this).
class HttpStatusError : public common::IoError {
 public:
  HttpStatusError(int status, const std::string& message)
      : common::IoError(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Returns the final response whatever its status. A body that ends early
  // is returned as far as it came.
  virtual HttpResponse send(const HttpRequest& request) = 0;
};

// Construction options for tests against a local server. The program itself
// never sets them, so nothing read at run time can change whom it trusts or
// where it connects.
struct HttpClientOptions {
  // Trust only the certificates of this PEM file instead of the system store.
  std::filesystem::path ca_file{};
  // Connections for host:port go to address:address_port instead; the Host
  // header, the TLS server name and the certificate check keep host.
  struct ConnectTo {
    std::string host;
    int port = 443;
    std::string address;
    int address_port = 0;
  };
  std::vector<ConnectTo> connect_to{};
};

// TLS verifies the certificate and host name against the system trust store;
// the system's proxy settings apply; no cookies are ever kept or sent.
std::unique_ptr<HttpClient> make_http_client(const HttpClientOptions& options = {});

}  // namespace platform
