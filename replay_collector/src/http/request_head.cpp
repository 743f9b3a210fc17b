/*
 * Reads a request head line by line from a connection and yields a request, a refusal status or a
 * silent close. read_request_head draws each line from RequestReader, checks the request line
 * first, then hands the header lines one by one to HeaderLines, whose list ends up in the
 * RequestHead. The reader takes bytes in chunks, so it may already hold the start of the body;
 * whoever reads the body must use the same reader.
 */
#include "http/request_head.h"

#include <algorithm>
#include <cctype>

namespace replay_collector {

namespace {

constexpr std::string_view BLANKS = " \t\n\v\f\r";

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

std::string_view strip_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while ((pos = line.find_first_not_of(BLANKS, pos)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(BLANKS, pos), line.size());
    words.emplace_back(line.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// 0 when the version is acceptable, else the refusal status.
int check_version(std::string_view version) {
  constexpr std::string_view PREFIX = "HTTP/";
  if (version.substr(0, PREFIX.size()) != PREFIX) return 400;
  const std::string_view number = version.substr(PREFIX.size());
  const std::size_t dot = number.find('.');
  if (dot == std::string_view::npos) return 400;
  std::string_view major = number.substr(0, dot);
  const std::string_view minor = number.substr(dot + 1);
  // Must come before the next step: a non-empty major keeps size() - 1 from wrapping and major[0]
  // valid.
  if (!all_digits(major) || !all_digits(minor)) return 400;
  // Leading zeros go but one digit stays, so 00 becomes 0 and 01 becomes 1. Comparing text avoids
  // overflow on long numbers: 10 is refused by its length, 2 by its digit.
  major.remove_prefix(std::min(major.find_first_not_of('0'), major.size() - 1));
  return major.size() > 1 || major[0] >= '2' ? 505 : 0;
}

bool is_name_char(char c) { return c >= '\x21' && c <= '\x7e' && c != ':'; }

// Header lines as a mail-style parser reads them: "Name: value", folded
// continuation lines, and the first line of any other shape ends the headers
// (the lines after it are still read, up to the blank line). Each line is
// taken as it arrives, so a head is held once, however large.
class HeaderLines {
 public:
  void add(const std::string& line) {
    if (ended_) return;
    // Needs a non-empty line; read_request_head stops at an empty one. A continuation before the
    // first header is skipped without ending the headers.
    if (line[0] == ' ' || line[0] == '\t') {
      if (!headers_.empty()) headers_.back().second += line;
      return;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos ||
        !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                     is_name_char)) {
      ended_ = true;
      return;
    }
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    headers_.emplace_back(line.substr(0, colon), std::move(value));
  }
  // A folded value keeps its inner line ends; the last one goes.
  std::vector<std::pair<std::string, std::string>> take() {
    for (auto& header : headers_) header.second.resize(strip_line_end(header.second).size());
    return std::move(headers_);
  }

 private:
  std::vector<std::pair<std::string, std::string>> headers_;
  bool ended_ = false;
};

HeadOutcome refuse(int status, std::string method = {}) {
  HeadOutcome outcome;
  outcome.kind = HeadOutcome::Kind::refused;
  outcome.status = status;
  outcome.method = std::move(method);
  return outcome;
}

}  // namespace

bool RequestReader::fill() {
  if (position_ > 0) {
    buffer_.erase(0, position_);
    position_ = 0;
  }
  char chunk[8192];
  const std::size_t got = source_.read_some(chunk, sizeof chunk);
  buffer_.append(chunk, got);
  return got > 0;
}

std::string RequestReader::read_line(std::size_t limit) {
  std::size_t searched = 0;
  for (;;) {
    const std::string_view pending = std::string_view(buffer_).substr(position_);
    // Offsets count from position_, so searched stays right when fill() moves the unread bytes to
    // the front, and only new bytes are scanned.
    const std::size_t newline = pending.find('\n', searched);
    if (newline != std::string_view::npos && newline < limit) {
      std::string line(pending.substr(0, newline + 1));
      position_ += line.size();
      return line;
    }
    // Without a line end within the limit, at most limit bytes are returned and the rest stays for
    // the next call.
    if (pending.size() >= limit || !fill()) {
      std::string line(pending.substr(0, std::min(limit, pending.size())));
      position_ += line.size();
      return line;
    }
    searched = pending.size();
  }
}

std::string RequestReader::read_exact(std::size_t size) {
  while (buffer_.size() - position_ < size && fill()) {
  }
  std::string bytes = buffer_.substr(position_, size);
  position_ += bytes.size();
  return bytes;
}

std::optional<std::string> RequestHead::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equals_ignoring_case(key, name)) return value;
  }
  return std::nullopt;
}

std::string RequestHead::path() const {
  std::string_view rest = target;
  // An absolute-form target ("http://host/path") names its path after the authority.
  const std::size_t colon = rest.find(':');
  const std::size_t slash = rest.find('/');
  if (colon != std::string_view::npos && colon > 0 && colon < slash &&
      std::isalpha(static_cast<unsigned char>(rest[0]))) {
    rest.remove_prefix(colon + 1);
    if (rest.substr(0, 2) == "//") {
      rest.remove_prefix(2);
      rest.remove_prefix(std::min(rest.find_first_of("/?#"), rest.size()));
    }
  }
  return std::string(rest.substr(0, rest.find_first_of("?#")));
}

std::string RequestHead::query() const {
  // The fragment goes first, so the question mark in /a#b?c starts no query.
  const std::string_view before_fragment = std::string_view(target).substr(0, target.find('#'));
  const std::size_t mark = before_fragment.find('?');
  if (mark == std::string_view::npos) return {};
  return std::string(before_fragment.substr(mark + 1));
}

HeadOutcome read_request_head(RequestReader& reader) {
  // One byte more than allowed is asked for, to tell a line of exactly 65536 bytes, which passes,
  // from a longer one.
  const std::string raw_line = reader.read_line(MAX_HEAD_LINE + 1);
  if (raw_line.size() > MAX_HEAD_LINE) return refuse(414);
  const std::vector<std::string> words = split_words(strip_line_end(raw_line));
  if (words.empty()) return {};

  std::string version;
  if (words.size() >= 3) {
    // The version is judged before the word count: GET /a b HTTP/2.0 gets 505, while the same line
    // with HTTP/1.0 gets 400.
    version = words.back();
    if (const int status = check_version(version)) return refuse(status);
  }
  if (words.size() < 2 || words.size() > 3) return refuse(400);
  if (words.size() == 2 && words[0] != "GET") return refuse(400);

  HeadOutcome outcome;
  outcome.kind = HeadOutcome::Kind::request;
  RequestHead& head = outcome.head;
  head.method = words[0];
  head.target = words[1];
  head.version = version;
  // "//host/path" would read as an authority; keep one slash.
  if (head.target.substr(0, 2) == "//") {
    head.target =
        "/" + head.target.substr(std::min(head.target.find_first_not_of('/'), head.target.size()));
  }

  HeaderLines lines;
  for (std::size_t count = 0;; ++count) {
    const std::string line = reader.read_line(MAX_HEAD_LINE + 1);
    if (line.size() > MAX_HEAD_LINE) return refuse(431, head.method);
    if (line.empty() || line == "\n" || line == "\r\n") break;
    // Folded lines and lines after the end of the headers count too. The blank line is tested
    // first, so it may still follow 100 lines; a 101st header line is refused.
    if (count == MAX_HEADER_LINES) return refuse(431, head.method);
    lines.add(line);
  }
  head.headers = lines.take();
  // Checked only once the whole head is read, so an oversized head gets 431 whatever its method.
  // The comparison is case-sensitive: get with a valid version is answered with 501.
  if (head.method != "GET" && head.method != "POST") return refuse(501, head.method);
  return outcome;
}

}  // namespace replay_collector
