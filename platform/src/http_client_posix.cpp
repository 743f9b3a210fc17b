// HttpClient on libcurl: one easy handle per exchange, redirects decided by
// follow_redirects, HTTP/1.1 only, no cookie engine, no content decoding.
#include <curl/curl.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>

#include "http_redirects.h"
#include "platform/http_client.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Owns the easy handle and both lists of one exchange. libcurl does not copy the lists, so they
// must stay alive through the transfer; the destructor also frees them when an option or the
// transfer throws.
struct CurlHandle {
  CURL* easy = curl_easy_init();
  curl_slist* headers = nullptr;
  curl_slist* connect_to = nullptr;
  ~CurlHandle() {
    curl_slist_free_all(headers);
    curl_slist_free_all(connect_to);
    if (easy) curl_easy_cleanup(easy);
  }
};

// What the callbacks learn during one exchange.
struct Transfer {
  std::size_t cap = 0;
  std::chrono::milliseconds idle_timeout{0};
  std::string body;
  bool capped = false;
  bool connected = false;
  bool request_sent = false;
  bool idle_timed_out = false;
  curl_off_t last_upload = 0;
  // Renewed by on_connected, so the time spent connecting is not counted as idle.
  SteadyClock::time_point last_activity = SteadyClock::now();

  void activity() { last_activity = SteadyClock::now(); }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  t.activity();
  const std::size_t n = size * count;
  // The body never grows past the cap, so this cannot wrap. With a cap of 10 and 8 bytes held, a
  // block of 5 leaves room for 2: two bytes are kept and the transfer ends. A body of exactly 10
  // bytes ends the same way.
  const std::size_t room = t.cap - t.body.size();
  t.body.append(data, n < room ? n : room);
  if (t.body.size() < t.cap) return n;
  // The cap is reached: returning short aborts the transfer and closes the
  // connection with the rest unread.
  t.capped = true;
  return 0;
}

size_t on_header(char*, size_t size, size_t count, void* user) {
  static_cast<Transfer*>(user)->activity();
  return size * count;
}

// Runs once the connection, including TLS, is ready and before the request goes out; from here on
// the idle check in on_progress applies.
int on_connected(void* user, char*, char*, int, int) {
  auto& t = *static_cast<Transfer*>(user);
  t.connected = true;
  t.activity();
  return CURL_PREREQFUNC_OK;
}

// The flag lets fail tell a request that never left from a reply that broke off.
int on_debug(CURL*, curl_infotype type, char*, size_t, void* user) {
  if (type == CURLINFO_HEADER_OUT) static_cast<Transfer*>(user)->request_sent = true;
  return 0;
}

// The idle time-out: connecting has its own time-out; once connected, any
// wait for the peer longer than idle_timeout aborts.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto& t = *static_cast<Transfer*>(user);
  // Sent bytes reach no other callback that renews the clock, so growth of the upload total counts
  // as activity here.
  if (uploaded != t.last_upload) {
    t.last_upload = uploaded;
    t.activity();
  }
  if (!t.connected) return 0;
  if (SteadyClock::now() - t.last_activity > t.idle_timeout) {
    t.idle_timed_out = true;
    // A nonzero return aborts the transfer; the flag set above lets fail report it as a time-out.
    return 1;
  }
  return 0;
}

// curl_easy_setopt is variadic and converts nothing, so T must be exactly the type the option
// expects; hence the 1L literals and casts at the calls.
template <typename T>
void set(CURL* easy, CURLoption option, T value) {
  if (curl_easy_setopt(easy, option, value) != CURLE_OK) {
    throw std::runtime_error("libcurl refused an option");
  }
}

curl_slist* append(curl_slist* list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list, line.c_str());
  // On failure the old list is left untouched and still belongs to the caller.
  if (!grown) throw std::bad_alloc();
  return grown;
}

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(HttpClientOptions options) : options_(std::move(options)) {}

  HttpResponse send(const HttpRequest& request) override {
    return detail::follow_redirects(request,
                                    [this](const HttpRequest& hop) { return exchange(hop); });
  }

 private:
  detail::HopReply exchange(const HttpRequest& request) const {
    CurlHandle handle;
    if (!handle.easy) throw std::bad_alloc();
    CURL* easy = handle.easy;
    Transfer t;
    t.cap = request.max_body_bytes;
    t.idle_timeout = request.idle_timeout;
    // Starts empty so that fail can see whether libcurl wrote a message.
    char error[CURL_ERROR_SIZE] = "";

    set(easy, CURLOPT_URL, request.url.c_str());
    set(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    set(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(easy, CURLOPT_NOSIGNAL, 1L);
    set(easy, CURLOPT_FORBID_REUSE, 1L);
    set(easy, CURLOPT_FOLLOWLOCATION, 0L);
    set(easy, CURLOPT_ERRORBUFFER, error);
    set(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
    set(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    set(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The certificate directory is cleared too, or libcurl's default one could add issuers besides
    // the given file.
    if (!options_.ca_file.empty()) {
      set(easy, CURLOPT_CAINFO, options_.ca_file.c_str());
      set(easy, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    for (const auto& c : options_.connect_to) {
      handle.connect_to =
          append(handle.connect_to, c.host + ":" + std::to_string(c.port) + ":" + c.address + ":" +
                                        std::to_string(c.address_port));
    }
    if (handle.connect_to) set(easy, CURLOPT_CONNECT_TO, handle.connect_to);

    // Any method other than "POST" goes out as a GET without its body. For a POST libcurl keeps
    // only a pointer, so request must outlive the transfer; the explicit size lets the body
    // contain zero bytes.
    if (request.method == "POST") {
      set(easy, CURLOPT_POST, 1L);
      set(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      set(easy, CURLOPT_POSTFIELDS, request.body.data());
    } else {
      set(easy, CURLOPT_HTTPGET, 1L);
    }
    handle.headers = request_headers(request);
    set(easy, CURLOPT_HTTPHEADER, handle.headers);

    set(easy, CURLOPT_WRITEFUNCTION, on_body);
    set(easy, CURLOPT_WRITEDATA, &t);
    set(easy, CURLOPT_HEADERFUNCTION, on_header);
    set(easy, CURLOPT_HEADERDATA, &t);
    set(easy, CURLOPT_PREREQFUNCTION, on_connected);
    set(easy, CURLOPT_PREREQDATA, &t);
    set(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
    set(easy, CURLOPT_XFERINFODATA, &t);
    set(easy, CURLOPT_NOPROGRESS, 0L);
    // The debug hook only tells whether the request head went out; with a
    // hook of our own nothing is printed.
    set(easy, CURLOPT_DEBUGFUNCTION, on_debug);
    set(easy, CURLOPT_DEBUGDATA, &t);
    set(easy, CURLOPT_VERBOSE, 1L);

    const CURLcode code = curl_easy_perform(easy);
    // The short return from on_body surfaces as a write error; capped marks it as intended, so the
    // reply is still returned.
    const bool body_cut = code == CURLE_WRITE_ERROR && t.capped;
    // A body shorter than announced is returned as far as it came.
    const bool ended_early = code == CURLE_PARTIAL_FILE;
    if (code != CURLE_OK && !body_cut && !ended_early) fail(code, t, error);

    detail::HopReply reply;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    reply.status = static_cast<int>(status);
    // libcurl resolves this to an absolute URL even though it does not follow it. The string
    // belongs to the handle and is copied before the handle goes.
    char* location = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
      reply.location = location;
    }
    reply.body = std::move(t.body);
    return reply;
  }

  static curl_slist* request_headers(const HttpRequest& request) {
    curl_slist* list = nullptr;
    // No CurlHandle owns the list until it is returned, so a failed append has to free it here.
    try {
      for (const auto& [name, value] : request.headers) list = append(list, name + ": " + value);
      if (!detail::has_header(request, "Accept-Encoding")) {
        list = append(list, "Accept-Encoding: identity");
      }
      if (!detail::has_header(request, "Connection")) list = append(list, "Connection: close");
      // "Name:" removes a header that libcurl would add on its own.
      if (!detail::has_header(request, "Accept")) list = append(list, "Accept:");
      if (!detail::has_header(request, "Content-Type")) list = append(list, "Content-Type:");
      // Removed unconditionally: for larger POST bodies libcurl may otherwise ask for
      // "100-continue" and wait before sending.
      list = append(list, "Expect:");
    } catch (...) {
      curl_slist_free_all(list);
      throw;
    }
    return list;
  }

  [[noreturn]] static void fail(CURLcode code, const Transfer& t, const char* error) {
    const std::string detail = *error ? error : curl_easy_strerror(code);
    // Tested first because a time-out is a NetworkError whether or not the request was already
    // sent.
    if (t.idle_timed_out || code == CURLE_OPERATION_TIMEDOUT) {
      throw NetworkError("서버 응답을 기다리다 시간이 초과되었습니다. (" + detail + ")");
    }
    // A failed name lookup, connection or TLS handshake ends here, as no request head has gone out
    // by then.
    if (!t.request_sent || code == CURLE_SEND_ERROR) {
      throw NetworkError("서버에 연결하지 못했습니다. (" + detail + ")");
    }
    throw common::IoError("서버 연결이 응답 중에 끊겼습니다. (" + detail + ")");
  }

  HttpClientOptions options_;
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(const HttpClientOptions& options) {
  static std::once_flag once;
  // Global initialisation must precede the first easy handle. If it throws, the flag stays unset
  // and the next call tries again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw std::runtime_error("libcurl could not be initialised");
    }
  });
  return std::make_unique<CurlHttpClient>(options);
}

}  // namespace platform
