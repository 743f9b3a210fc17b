// HttpClient on WinHTTP: the system's proxy settings and certificate store;
// no automatic redirects, cookies, logon or content decoding. Each hop is one
// request handle on the client's session, closed when the hop ends.
#include <windows.h>
// winhttp.h needs the declarations of windows.h first.
#include <winhttp.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/secret.h"
#include "common/wide_text_win32.h"
#include "http_redirects.h"
#include "platform/http_client.h"
#include "url_reference.h"
#include "winhttp_failure_win32.h"

namespace platform {
namespace {

struct Handle {
  HINTERNET h = nullptr;
  Handle() = default;
  explicit Handle(HINTERNET handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (h) WinHttpCloseHandle(h);
  }
};

bool is_timeout(DWORD code) { return code == ERROR_WINHTTP_TIMEOUT || code == WSAETIMEDOUT; }

// `secure_flags`: what the certificate check of the request reported.
[[noreturn]] void fail_before_sending(DWORD code, DWORD secure_flags = 0) {
  const std::string cause = winhttp_failure_text(code, secure_flags);
  if (is_timeout(code)) {
    throw NetworkError("서버 응답을 기다리다 시간이 초과되었습니다. (" + cause + ")");
  }
  throw NetworkError("서버에 연결하지 못했습니다. (" + cause + ")");
}

[[noreturn]] void fail_after_sending(DWORD code, DWORD secure_flags = 0) {
  if (is_timeout(code)) fail_before_sending(code, secure_flags);
  throw common::IoError("서버 연결이 응답 중에 끊겼습니다. (" +
                        winhttp_failure_text(code, secure_flags) + ")");
}

// WinHTTP says why a certificate was refused only in a notice to the
// request's callback; the request's context value points at where it goes.
void CALLBACK note_secure_failure(HINTERNET, DWORD_PTR context, DWORD status, void* information,
                                  DWORD length) {
  if (status == WINHTTP_CALLBACK_STATUS_SECURE_FAILURE && context && information &&
      length >= sizeof(DWORD)) {
    *reinterpret_cast<DWORD*>(context) |= *static_cast<const DWORD*>(information);
  }
}

struct UrlParts {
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
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &c)) {
    throw std::invalid_argument("invalid URL");
  }
  if (c.nScheme != INTERNET_SCHEME_HTTPS && c.nScheme != INTERNET_SCHEME_HTTP) {
    throw std::invalid_argument("not an HTTP(S) URL");
  }
  UrlParts parts;
  parts.host.assign(c.lpszHostName, c.dwHostNameLength);
  parts.port = c.nPort;
  parts.target.assign(c.lpszUrlPath, c.dwUrlPathLength);
  // The extra information is the query and a fragment, which stays home.
  const std::wstring extra(c.lpszExtraInfo, c.dwExtraInfoLength);
  parts.target += extra.substr(0, extra.find(L'#'));
  if (parts.target.empty() || parts.target[0] != L'/') parts.target.insert(0, L"/");
  parts.secure = c.nScheme == INTERNET_SCHEME_HTTPS;
  return parts;
}

// A header's value; empty when the answer has none.
std::wstring header_value(HINTERNET request, DWORD which) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  value.resize(size / sizeof(wchar_t));
  return value;
}

// Header fields are visible ASCII (checked before any exchange), so each byte
// is one UTF-16 unit. The block may carry a credential: it is built at its
// final size, so that no growth leaves a copy behind, and wiped after use.
std::wstring header_block(const HttpRequest& request) {
  std::vector<std::string_view> pieces;
  for (const auto& [name, value] : request.headers) {
    pieces.insert(pieces.end(), {name, ": ", value, "\r\n"});
  }
  if (!detail::has_header(request, "Accept-Encoding"))
    pieces.push_back("Accept-Encoding: identity\r\n");
  if (!detail::has_header(request, "Connection")) pieces.push_back("Connection: close\r\n");
  std::size_t size = 0;
  for (const auto piece : pieces) size += piece.size();
  std::wstring block;
  block.reserve(size);
  for (const auto piece : pieces) {
    for (const char c : piece) block.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  }
  return block;
}

void set_option(HINTERNET handle, DWORD option, DWORD value) {
  if (!WinHttpSetOption(handle, option, &value, sizeof value)) {
    throw std::runtime_error("WinHTTP refused option " + std::to_string(option) + " (" +
                             winhttp_failure_text(GetLastError(), 0) + ")");
  }
}

class WinHttpClient : public HttpClient {
 public:
  WinHttpClient() {
    // The user's proxy configuration, with automatic detection (Windows 8.1
    // and later); older systems know only the machine's default proxy.
    session_.h = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session_.h) {
      session_.h = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0);
    }
    if (!session_.h) fail_before_sending(GetLastError());
  }

  HttpResponse send(const HttpRequest& request) override {
    return detail::follow_redirects(request,
                                    [this](const HttpRequest& hop) { return exchange(hop); });
  }

 private:
  detail::HopReply exchange(const HttpRequest& request) const {
    if (request.body.size() > (std::numeric_limits<DWORD>::max)()) {
      throw std::invalid_argument("request body too large");
    }
    const UrlParts url = split_url(common::widen(request.url));
    Handle connection(WinHttpConnect(session_.h, url.host.c_str(), url.port, 0));
    if (!connection.h) fail_before_sending(GetLastError());
    Handle handle(WinHttpOpenRequest(
        connection.h, common::widen(request.method).c_str(), url.target.c_str(), nullptr,
        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, url.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!handle.h) fail_before_sending(GetLastError());
    prepare(handle.h, request);
    DWORD secure_flags = 0;
    listen_for_secure_failure(handle.h, secure_flags);
    send_request(handle.h, request, secure_flags);
    if (!WinHttpReceiveResponse(handle.h, nullptr)) {
      fail_after_sending(GetLastError(), secure_flags);
    }
    detail::HopReply reply = read_head(handle.h, request.url);
    reply.body = read_body(handle.h, request.max_body_bytes);
    // Closing the handles leaves the rest of a capped body unread.
    return reply;
  }

  // Time-outs per wait, and nothing done on the caller's behalf: redirects
  // are decided by follow_redirects, and no cookie or credential is sent.
  static void prepare(HINTERNET handle, const HttpRequest& request) {
    const int connect_ms = static_cast<int>(request.connect_timeout.count());
    const int idle_ms = static_cast<int>(request.idle_timeout.count());
    if (!WinHttpSetTimeouts(handle, connect_ms, connect_ms, idle_ms, idle_ms)) {
      fail_before_sending(GetLastError());
    }
    // The wait for the answer's head has a limit of its own (90 s by default,
    // none at all in some implementations): one wait, like any other.
    set_option(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, static_cast<DWORD>(idle_ms));
    // "Connection: close" (header_block) already ends the connection with
    // the exchange; asking WinHTTP for that too could send the header twice.
    set_option(
        handle, WINHTTP_OPTION_DISABLE_FEATURE,
        WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_AUTHENTICATION);
    set_option(handle, WINHTTP_OPTION_AUTOLOGON_POLICY, WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH);
    std::wstring headers = header_block(request);
    const common::WipeOnExit<std::wstring> wipe_headers(headers);
    if (!WinHttpAddRequestHeaders(handle, headers.c_str(), static_cast<DWORD>(headers.size()),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
      throw std::invalid_argument("invalid HTTP header field");
    }
  }

  // Without the notice the failure is still told, in general words.
  static void listen_for_secure_failure(HINTERNET handle, DWORD& secure_flags) {
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&secure_flags);
    if (WinHttpSetOption(handle, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
      WinHttpSetStatusCallback(handle, note_secure_failure, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE,
                               0);
    }
  }

  static void send_request(HINTERNET handle, const HttpRequest& request,
                           const DWORD& secure_flags) {
    const auto length = static_cast<DWORD>(request.body.size());
    void* body =
        request.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(request.body.data());
    if (!WinHttpSendRequest(handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, body, length, length, 0)) {
      fail_before_sending(GetLastError(), secure_flags);
    }
  }

  static detail::HopReply read_head(HINTERNET handle, const std::string& url) {
    detail::HopReply reply;
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
      fail_after_sending(GetLastError());
    }
    reply.status = static_cast<int>(status);
    const std::string location = common::narrow(header_value(handle, WINHTTP_QUERY_LOCATION));
    if (!location.empty()) reply.location = detail::resolve_reference(url, location);
    return reply;
  }

  static std::string read_body(HINTERNET handle, std::size_t cap) {
    std::string body;
    char buffer[65536];
    while (body.size() < cap) {
      const std::size_t room = cap - body.size();
      DWORD read = 0;
      if (!WinHttpReadData(handle, buffer,
                           static_cast<DWORD>(room < sizeof buffer ? room : sizeof buffer),
                           &read)) {
        fail_after_sending(GetLastError());
      }
      if (read == 0) break;
      body.append(buffer, read);
    }
    return body;
  }

  Handle session_;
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
