/*
 * Takes one request from its head to at most one reply. The head is read first, then the Host and
 * the route's guard are checked, and only then does a POST body get read and parsed. Reading must
 * be declared over before a route runs or a reply is written, because from then on the connection
 * can no longer be dropped. Expected failures of a POST become 400 replies, other failures are
 * only reported, and a dropped connection ends everything silently.
 */
#include "http/handler.h"

#include <algorithm>
#include <cstdio>

#include "common/errors.h"
#include "common/json_write.h"
#include "common/utf8.h"
#include "http/reply_format.h"

namespace replay_collector {

namespace {

constexpr std::string_view WRONG_HOST = "잘못된 호스트";
constexpr std::string_view EXTENSION_ONLY = "확장 기능에서 연결하세요.";
constexpr std::string_view PAGE_ONLY = "수집기 화면에서 실행하세요.";
constexpr std::string_view NOT_FOUND = "찾을 수 없습니다.";
constexpr std::string_view BAD_SIZE = "요청 크기를 확인하세요.";
constexpr std::string_view NOT_AN_OBJECT = "요청 형식이 다릅니다.";

// A Content-Length value as a decimal integer: blanks around it and a sign
// are allowed. Values beyond the body limit are reported as its next value,
// since they are refused alike.
long long parse_length(std::string_view text) {
  constexpr std::string_view BLANKS = " \t\n\v\f\r";
  const std::string original(text);
  // Text of blanks alone gives npos here, and the minimum turns that into removing all of it; the
  // empty rest is refused below.
  text.remove_prefix(std::min(text.find_first_not_of(BLANKS), text.size()));
  // For empty text npos + 1 wraps to 0, so nothing is removed.
  text.remove_suffix(text.size() - (text.find_last_not_of(BLANKS) + 1));
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    throw common::ValidationError("요청 길이 값이 정수가 아닙니다: '" +
                                  common::sanitize_utf8(original) + "'");
  }
  long long value = 0;
  for (char digit : text) {
    value = value * 10 + (digit - '0');
    // Stopping at the first value over the limit keeps a digit string of any length from
    // overflowing: "1000000" ends as 100001.
    if (value > static_cast<long long>(MAX_POST_BODY)) {
      value = MAX_POST_BODY + 1;
      break;
    }
  }
  return negative ? -value : value;
}

}  // namespace

Handler::Handler(ByteSource& in, ByteSink& out, const ServerContext& context)
    : reader_(in), out_(out), context_(context) {}

void Handler::handle() {
  try {
    HeadOutcome outcome = read_request_head(reader_);
    if (outcome.kind == HeadOutcome::Kind::closed) return;
    if (outcome.kind == HeadOutcome::Kind::refused) {
      // Throws if the server's loop has dropped the connection meanwhile, so no error reply is
      // written to it.
      reader_.end_of_request();
      out_.write_all(
          format_layer_error(outcome.status, outcome.method == "HEAD", context_.clock.utc_now()));
      return;
    }
    head_ = std::move(outcome.head);
    if (head_.method == "GET") {
      serve_get();
    } else {
      serve_post();
    }
  } catch (const RequestDropped&) {
    // Nothing is answered on a dropped connection.
  }
}

bool Handler::valid_host() const {
  const auto host = head_.header("Host");
  return host && *host == "127.0.0.1:" + std::to_string(context_.port);
}

bool Handler::extension_origin() const {
  constexpr std::string_view SCHEME = "chrome-extension://";
  const auto origin = head_.header("Origin");
  if (!origin || origin->empty()) return true;
  // An Origin shorter than the scheme's 19 characters would make substr throw; the minimum gives
  // an empty id instead, which fails the length test.
  const std::string_view id =
      std::string_view(*origin).substr(std::min(SCHEME.size(), origin->size()));
  return origin->compare(0, SCHEME.size(), SCHEME) == 0 && id.size() == 32 &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'p'; });
}

std::string Handler::page_origin() const {
  return "http://127.0.0.1:" + std::to_string(context_.port);
}

void Handler::respond(int status, const common::Json& body) {
  respond_bytes(status, common::to_compact(body), JSON_CONTENT_TYPE);
}

void Handler::respond_bytes(int status, std::string_view body, std::string_view content_type) {
  reader_.end_of_request();
  const std::string reply = format_reply(status, content_type, body, context_.clock.utc_now());
  // Set before the write, so a later failure cannot send a second reply.
  replied_ = true;
  out_.write_all(reply);
}

void Handler::respond_error(int status, std::string_view message) {
  // Parser messages may quote the offending bytes of the request.
  respond(status, common::Json{{"error", common::sanitize_utf8(message)}});
}

bool Handler::from_page() const { return head_.header("Origin") == page_origin(); }

// On false the 403 has already been sent, so callers just return.
bool Handler::guard_passes(Guard guard) {
  // The combined guard is settled by the Origin first: a request from the page must then also meet
  // the page's Content-Type rule.
  if (guard == Guard::page_or_extension) guard = from_page() ? Guard::page : Guard::extension;
  switch (guard) {
    case Guard::host_only:
      return true;
    case Guard::extension:
      if (extension_origin()) return true;
      respond_error(403, EXTENSION_ONLY);
      return false;
    case Guard::page: {
      const auto type = head_.header("Content-Type");
      // Only the first 16 characters are compared, so "application/json; charset=utf-8" passes
      // too.
      if (head_.header("Origin") == page_origin() && type &&
          type->compare(0, 16, "application/json") == 0) {
        return true;
      }
      respond_error(403, PAGE_ONLY);
      return false;
    }
    case Guard::page_or_extension:
      break;
  }
  return false;
}

void Handler::serve_get() {
  if (!valid_host()) return respond_error(403, WRONG_HOST);
  const Route* route = context_.routes.find(Method::get, path());
  if (!route) return respond_error(404, NOT_FOUND);
  if (!guard_passes(route->guard)) return;
  body_ = nullptr;
  // Stands outside the try, so a RequestDropped reaches handle and is not reported as a failure.
  reader_.end_of_request();
  try {
    route->run(*this);
  } catch (const std::exception& failure) {
    report_failure(failure.what());
  }
}

void Handler::serve_post() {
  if (!valid_host()) return respond_error(403, WRONG_HOST);
  const Route* route = context_.routes.find(Method::post, path());
  // An unknown path is judged as a page route, so other callers get a 403 and only the page
  // learns, after its body is read, that it is a 404.
  if (!guard_passes(route ? route->guard : Guard::page)) return;
  try {
    // The inner try answers expected failures. What that reply throws itself, such as
    // RequestDropped, still meets the outer handlers.
    try {
      run_post_route();
    } catch (const common::ExpectedError& failure) {
      reply_failure(failure.what(), POST_MESSAGE_LIMIT);
    }
  } catch (const RequestDropped&) {
    throw;
  } catch (const std::exception& failure) {
    report_failure(failure.what());
  }
}

void Handler::run_post_route() {
  // The length is checked before any body byte is read, so an oversized body is refused unread.
  const std::size_t length = content_length();
  const std::string bytes = reader_.read_exact(length);
  reader_.end_of_request();
  body_ = common::parse_json(common::skip_bom(bytes));
  if (!body_.is_object()) throw common::ValidationError(std::string(NOT_AN_OBJECT));

  const Route* route = context_.routes.find(Method::post, path());
  if (!route) return respond_error(404, NOT_FOUND);
  route->run(*this);
  // A route that returns without replying has succeeded and gets this default answer.
  if (!replied_) respond(200, common::Json{{"ok", true}});
}

std::size_t Handler::content_length() const {
  const auto header = head_.header("Content-Length");
  const long long length = header ? parse_length(*header) : 0;
  // A missing header counts as 0 and is refused like "0", "-5" or anything above 100000.
  if (length < 1 || length > static_cast<long long>(MAX_POST_BODY)) {
    throw common::ValidationError(std::string(BAD_SIZE));
  }
  return static_cast<std::size_t>(length);
}

void Handler::reply_failure(std::string_view message, std::size_t limit) {
  if (!replied_) respond_error(400, common::shown_message(message, limit));
}

void Handler::report_failure(const char* what) const {
  std::fprintf(stderr, "요청 처리 실패 (%s %s): %s\n", head_.method.c_str(), path().c_str(), what);
}

RouteFunction answering_failures(RouteFunction route, std::size_t limit) {
  // The wrapper owns the route, as it is called long after this function has returned.
  return [route = std::move(route), limit](Handler& handler) {
    try {
      route(handler);
    } catch (const common::ExpectedError& failure) {
      handler.reply_failure(failure.what(), limit);
    }
  };
}

}  // namespace replay_collector
