/*
 * Finds one parameter in a raw query string and decodes it. Pairs are split before decoding, so an
 * escaped "&" or "=" stays part of its name or value.
 */
#include "http/query_string.h"

#include "common/utf8.h"

namespace replay_collector {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
               hex_value(text[i + 2]) >= 0) {
      // For "%41" this gives 4 * 16 + 1 = 65, the letter A. An incomplete or invalid escape is
      // kept as written.
      bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  // Done on the whole text, since one character may span several escapes.
  return common::sanitize_utf8(bytes);
}

}  // namespace

std::optional<std::string> query_value(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto eq = pair.find('=');
    // A pair without a value is passed over: "a=&a=1" yields "1" for a.
    if (eq == std::string_view::npos || eq + 1 == pair.size()) continue;
    if (percent_decode(pair.substr(0, eq)) == name) return percent_decode(pair.substr(eq + 1));
  }
  return std::nullopt;
}

// Absent and empty parameters both give an empty string here.
std::string query_text(std::string_view query, std::string_view name) {
  return query_value(query, name).value_or(std::string());
}

}  // namespace replay_collector
