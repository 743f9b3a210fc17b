/*
 * Builds complete replies as single strings and sends nothing itself. Both formatters start with
 * the same status line and the same Server and Date headers, then add their own fields, an empty
 * line and the body. One status table serves both, giving the reason phrase and the error page's
 * heading. The time comes in as a parameter, so no clock is read here.
 */
#include "http/reply_format.h"

#include <cstdio>

namespace replay_collector {

namespace {

constexpr std::string_view CONTENT_SECURITY_POLICY =
    "default-src 'self'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'self'";

// The statuses the server sends: the reason phrase, and for the HTTP layer's
// own refusals the heading of their error page.
struct StatusText {
  int status;
  std::string_view reason;
  std::string_view page_heading;
};
constexpr StatusText STATUS_TEXTS[] = {
    {200, "OK", ""},
    {400, "Bad Request", "요청 형식을 읽을 수 없습니다."},
    {403, "Forbidden", ""},
    {404, "Not Found", ""},
    {414, "URI Too Long", "요청 주소가 너무 깁니다."},
    {431, "Request Header Fields Too Large", "요청 머리글이 너무 크거나 많습니다."},
    {501, "Not Implemented", "지원하지 않는 요청 방식입니다."},
    {505, "HTTP Version Not Supported", "지원하지 않는 HTTP 버전입니다."},
};

const StatusText* status_text(int status) {
  for (const StatusText& text : STATUS_TEXTS) {
    if (text.status == status) return &text;
  }
  return nullptr;
}

// A status without a heading, such as 403, and one missing from the table both get the general
// sentence.
std::string_view layer_error_text(int status) {
  const StatusText* text = status_text(status);
  return text && !text->page_heading.empty() ? text->page_heading : "요청을 처리할 수 없습니다.";
}

std::string status_line(int status) {
  return "HTTP/1.0 " + std::to_string(status) + " " + std::string(reason_phrase(status)) + "\r\n";
}

std::string common_headers(std::chrono::system_clock::time_point now) {
  return "Server: " + std::string(SERVER_NAME) + "\r\nDate: " + http_date(now) + "\r\n";
}

}  // namespace

std::string http_date(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // Own name tables, since the HTTP date needs English names whatever the locale. DAYS starts at
  // Sunday to fit c_encoding(), which gives 0 for Sunday.
  static constexpr const char* DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Rounding down, not towards zero, keeps the time of day non-negative before 1970: one second
  // before the epoch is day -1 at 23:59:59, a Wednesday.
  const auto secs = floor<std::chrono::seconds>(when);
  const auto days = floor<std::chrono::days>(secs);
  const year_month_day ymd{days};
  const hh_mm_ss hms{secs - days};
  const weekday wd{days};
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT", DAYS[wd.c_encoding()],
                static_cast<unsigned>(ymd.day()), MONTHS[static_cast<unsigned>(ymd.month()) - 1],
                static_cast<int>(ymd.year()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
  return text;
}

std::string_view reason_phrase(int status) {
  const StatusText* text = status_text(status);
  // An unlisted status still yields a well-formed status line, such as HTTP/1.0 418 Unknown.
  return text ? text->reason : "Unknown";
}

std::string format_reply(int status, std::string_view content_type, std::string_view body,
                         std::chrono::system_clock::time_point now) {
  std::string reply = status_line(status) + common_headers(now);
  reply += "Content-Type: " + std::string(content_type) + "\r\n";
  reply += "Cache-Control: no-store\r\n";
  reply += "X-Content-Type-Options: nosniff\r\n";
  reply += "X-Frame-Options: DENY\r\n";
  reply += "Referrer-Policy: no-referrer\r\n";
  reply += "Content-Security-Policy: " + std::string(CONTENT_SECURITY_POLICY) + "\r\n";
  reply += "\r\n";
  reply += body;
  return reply;
}

std::string format_layer_error(int status, bool head_request,
                               std::chrono::system_clock::time_point now) {
  // Built before the headers, because Content-Length needs its size. size() counts bytes, not
  // characters, which is what that header must state for the Korean text.
  const std::string page =
      "<!DOCTYPE html>\n<html lang=\"ko\">\n<head><meta charset=\"utf-8\"><title>" +
      std::to_string(status) + " " + std::string(reason_phrase(status)) +
      "</title></head>\n<body><h1>" + std::string(layer_error_text(status)) +
      "</h1></body>\n</html>\n";
  std::string reply = status_line(status) + common_headers(now);
  reply += "Connection: close\r\n";
  reply += "Content-Type: text/html; charset=utf-8\r\n";
  reply += "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n";
  // Content-Length above still gives the size of the page left out, as HTTP allows for HEAD.
  if (!head_request) reply += page;
  return reply;
}

}  // namespace replay_collector
