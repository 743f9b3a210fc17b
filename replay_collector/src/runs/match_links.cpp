/*
 * Reduces pasted text to distinct match IDs. parse_ids checks the UTF-8, lets split_pieces cut the
 * text, sends pieces that look like links through id_from_link and puts each result to
 * is_match_id.
 */
#include "runs/match_links.h"

#include <unordered_set>

#include "common/errors.h"
#include "common/unicode.h"
#include "common/url_split.h"
#include "common/utf8.h"

namespace replay_collector {
namespace {

constexpr std::string_view BRIDGE = BRIDGE_HOST;
constexpr std::string_view MATCH_PREFIX = "match.";
constexpr std::size_t MAX_ID_TAIL = 220;

constexpr const char* NOT_BRIDGE_HTTPS =
    "PUBG Bridge의 HTTPS 경기 링크 또는 match.로 시작하는 경기 ID만 입력하세요.";
constexpr const char* BAD_LINK =
    "경기 링크가 올바르지 않습니다. Bridge의 해당 2D 리플레이 주소를 복사하세요.";
constexpr const char* BAD_COUNT = "경기 링크를 1~50개 입력하세요.";

bool is_id_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

std::vector<std::string> split_pieces(std::string_view text) {
  std::vector<std::string> pieces;
  std::string piece;
  std::size_t i = 0, length = 0;
  while (i < text.size()) {
    // Sets `length` to the bytes this character takes, by which i then advances; parse_ids has
    // already made sure the text is valid UTF-8.
    const char32_t cp = common::decode_utf8_at(text, i, length);
    if (cp == ',' || common::is_unicode_space(cp)) {
      // Neighbouring separators leave no empty pieces: "a, b" gives two, and a text of separators
      // alone gives none.
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece.append(text.substr(i, length));
    }
    i += length;
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

// The first path segment of a Bridge https link that starts with "match.",
// or empty when there is none.
std::string id_from_link(std::string_view link) {
  const common::SplitUrl url = common::split_url(link);
  const auto user = url.username();
  const auto password = url.password();
  // An http link gets this far too and is refused for its scheme, with the message that asks for
  // HTTPS.
  if (url.scheme != "https" || url.hostname() != BRIDGE || (user && !user->empty()) ||
      (password && !password->empty())) {
    throw common::ValidationError(NOT_BRIDGE_HTTPS);
  }
  std::string_view path = url.path;
  for (;;) {
    const auto slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    // The first segment with the prefix is final, even if is_match_id refuses it afterwards.
    // "/a/match.x/b" passes over the empty segment and "a", then returns "match.x".
    if (segment.starts_with(MATCH_PREFIX)) return std::string(segment);
    if (slash == std::string_view::npos) return {};
    path.remove_prefix(slash + 1);
  }
}

}  // namespace

bool is_match_id(std::string_view text) {
  if (!text.starts_with(MATCH_PREFIX)) return false;
  const std::string_view tail = text.substr(MATCH_PREFIX.size());
  if (tail.empty() || tail.size() > MAX_ID_TAIL) return false;
  for (char c : tail) {
    if (!is_id_char(c)) return false;
  }
  return true;
}

std::vector<std::string> parse_ids(std::string_view text) {
  if (!common::is_valid_utf8(text)) throw common::ValidationError(BAD_LINK);
  std::vector<std::string> ids;
  std::unordered_set<std::string> seen;
  for (std::string& piece : split_pieces(text)) {
    if (piece.starts_with("https://") || piece.starts_with("http://")) piece = id_from_link(piece);
    if (!is_match_id(piece)) throw common::ValidationError(BAD_LINK);
    // insert copies the piece into `seen`, so it can still be moved into `ids`, which keeps the
    // pasted order.
    if (seen.insert(piece).second) ids.push_back(std::move(piece));
  }
  // Empty text ends here as well, since it yields no pieces.
  if (ids.empty() || ids.size() > MAX_IDS) throw common::ValidationError(BAD_COUNT);
  return ids;
}

}  // namespace replay_collector
