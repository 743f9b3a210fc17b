// HttpClient on WinHTTP: one session per exchange with the system's proxy
// settings, no automatic redirects, cookies or logon, no content decoding.
#include <windows.h>
#include <winhttp.h>

#include <stdexcept>
#include <string>

#include "http_redirects.h"
#include "platform/http_client.h"
#include "wide_text_win32.h"

namespace platform {
namespace {

struct Handle {
  HINTERNET h = nullptr;
  ~Handle() {
    if (h) WinHttpCloseHandle(h);
  }
};

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::string error_text(DWORD code) { return "WinHTTP " + std::to_string(code); }

[[noreturn]] void fail_before_sending(DWORD code) {
  if (code == ERROR_WINHTTP_TIMEOUT) {
    throw NetworkError("서버 응답을 기다리다 시간이 초과되었습니다. (" + error_text(code) + ")");
  }
  throw NetworkError("서버에 연결하지 못했습니다. (" + error_text(code) + ")");
}

[[noreturn]] void fail_after_sending(DWORD code) {
  if (code == ERROR_WINHTTP_TIMEOUT) fail_before_sending(code);
  throw common::IoError("서버 연결이 응답 중에 끊겼습니다. (" + error_text(code) + ")");
}

struct UrlParts {
  std::wstring scheme;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring target;  // path and query
  bool secure = false;
};

UrlParts split_url(const std::wstring& url) {
  URL_COMPONENTS c{};
  c.dwStructSize = sizeof c;
  c.dwSchemeLength = c.dwHostNameLength = c.dwUrlPathLength = c.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &c)) throw std::invalid_argument("invalid URL");
  UrlParts parts;
  parts.scheme.assign(c.lpszScheme, c.dwSchemeLength);
  parts.host.assign(c.lpszHostName, c.dwHostNameLength);
  parts.port = c.nPort;
  parts.target.assign(c.lpszUrlPath, c.dwUrlPathLength);
  parts.target.append(c.lpszExtraInfo, c.dwExtraInfoLength);
  if (parts.target.empty()) parts.target = L"/";
  parts.secure = c.nScheme == INTERNET_SCHEME_HTTPS;
  if (!parts.secure && c.nScheme != INTERNET_SCHEME_HTTP) {
    throw NetworkError("지원하지 않는 주소입니다.");
  }
  return parts;
}

// Location may be relative to the URL that answered.
std::string resolve_location(const std::string& base, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  const auto scheme_end = base.find("://");
  if (location.rfind("//", 0) == 0) return base.substr(0, scheme_end + 1) + location;
  const auto path_start = base.find('/', scheme_end + 3);
  const std::string origin = base.substr(0, path_start);
  if (location.rfind("/", 0) == 0) return origin + location;
  std::string path = path_start == std::string::npos ? "/" : base.substr(path_start);
  path = path.substr(0, path.find_first_of("?#"));
  return origin + path.substr(0, path.rfind('/') + 1) + location;
}

std::wstring query_location(HINTERNET request) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                           value.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  value.resize(size / sizeof(wchar_t));
  return value;
}

std::wstring header_block(const HttpRequest& request) {
  std::string block;
  for (const auto& [name, value] : request.headers) block += name + ": " + value + "\r\n";
  if (!detail::has_header(request, "Accept-Encoding")) block += "Accept-Encoding: identity\r\n";
  if (!detail::has_header(request, "Connection")) block += "Connection: close\r\n";
  return widen(block);
}

detail::HopReply exchange(const HttpRequest& request) {
  if (request.method != "GET" && request.method != "POST") {
    throw std::invalid_argument("unsupported HTTP method: " + request.method);
  }
  const UrlParts url = split_url(widen(request.url));

  Handle session{WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0)};
  if (!session.h) {
    // Systems before Windows 8.1 know only the default proxy configuration.
    session.h = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
  }
  if (!session.h) fail_before_sending(GetLastError());
  const int connect_ms = static_cast<int>(request.connect_timeout.count());
  const int idle_ms = static_cast<int>(request.idle_timeout.count());
  WinHttpSetTimeouts(session.h, connect_ms, connect_ms, idle_ms, idle_ms);

  Handle connection{WinHttpConnect(session.h, url.host.c_str(), url.port, 0)};
  if (!connection.h) fail_before_sending(GetLastError());
  Handle handle{WinHttpOpenRequest(connection.h, widen(request.method).c_str(), url.target.c_str(),
                                   nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                   url.secure ? WINHTTP_FLAG_SECURE : 0)};
  if (!handle.h) fail_before_sending(GetLastError());
  DWORD disabled =
      WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_AUTHENTICATION;
  WinHttpSetOption(handle.h, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled);
  DWORD logon = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
  WinHttpSetOption(handle.h, WINHTTP_OPTION_AUTOLOGON_POLICY, &logon, sizeof logon);

  const std::wstring headers = header_block(request);
  if (!WinHttpAddRequestHeaders(handle.h, headers.c_str(), static_cast<DWORD>(headers.size()),
                                WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
    throw std::invalid_argument("invalid HTTP header field");
  }
  const auto length = static_cast<DWORD>(request.body.size());
  void* body =
      request.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(request.body.data());
  if (!WinHttpSendRequest(handle.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, body, length, length, 0)) {
    fail_before_sending(GetLastError());
  }
  if (!WinHttpReceiveResponse(handle.h, nullptr)) fail_after_sending(GetLastError());

  detail::HopReply reply;
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(handle.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    fail_after_sending(GetLastError());
  }
  reply.status = static_cast<int>(status);
  const std::string location = narrow(query_location(handle.h));
  if (!location.empty()) reply.location = resolve_location(request.url, location);

  char buffer[65536];
  while (reply.body.size() < request.max_body_bytes) {
    const std::size_t room = request.max_body_bytes - reply.body.size();
    DWORD read = 0;
    if (!WinHttpReadData(handle.h, buffer,
                         static_cast<DWORD>(room < sizeof buffer ? room : sizeof buffer), &read)) {
      fail_after_sending(GetLastError());
    }
    if (read == 0) break;
    reply.body.append(buffer, read);
  }
  // Closing the handles leaves the rest of a capped body unread.
  return reply;
}

class WinHttpClient : public HttpClient {
 public:
  HttpResponse send(const HttpRequest& request) override {
    detail::check_header_fields(request);
    return detail::follow_redirects(request, exchange);
  }
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(const HttpClientOptions& options) {
  // The test options exist for the libcurl build's loopback tests only.
  if (!options.ca_file.empty() || !options.connect_to.empty()) {
    throw std::invalid_argument("HttpClientOptions are not supported with WinHTTP");
  }
  return std::make_unique<WinHttpClient>();
}

}  // namespace platform
