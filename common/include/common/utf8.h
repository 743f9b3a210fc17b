#pragma once
// UTF-8 helpers. Text inside the program is UTF-8 std::string; cuts count
// code points, never bytes.
#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

bool is_valid_utf8(std::string_view text);

// The same check of a text that arrives in pieces, cut anywhere.
class Utf8Pieces {
 public:
  // False once the text so far cannot be valid.
  bool add(std::string_view piece);
  // After the last piece: no sequence left cut short.
  bool complete() const { return held_.empty(); }

 private:
  std::string held_;  // the start of a sequence cut by the end of a piece
};

// Decodes the code point that starts at byte `pos` of valid UTF-8 text and
// sets `length` to its byte count.
char32_t decode_utf8_at(std::string_view text, std::size_t pos, std::size_t& length);

std::vector<char32_t> to_code_points(std::string_view utf8);
std::string to_utf8(const std::vector<char32_t>& code_points);
void append_utf8(std::string& out, char32_t code_point);
std::size_t count_code_points(std::string_view utf8);

// The first `limit` code points of `utf8`.
std::string truncate_code_points(std::string_view utf8, std::size_t limit);

// Replaces each invalid sequence by U+FFFD.
std::string sanitize_utf8(std::string_view bytes);

// Strips one leading byte-order mark, if present.
std::string_view skip_bom(std::string_view text);

}  // namespace common
