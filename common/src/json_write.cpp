/*
 * Turns a Json tree into text in three layouts: indented lines for files, a single line with
 * spaced separators, and a canonical line without spaces, in ASCII and with sorted keys. The
 * public functions choose a Style, and append_value recurses through objects and arrays with it,
 * appending to one string and passing the other values to append_scalar. Keys and strings share
 * append_escaped, and doubles go through write_double, so a number reads the same in each layout.
 */
#include "common/json_write.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "common/utf8.h"

namespace common {
namespace {

void append_hex4(std::string& out, unsigned unit) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u%04x", unit & 0xFFFFu);
  out += buf;
}

// Per byte: whether it is written otherwise than as it is (a quote, a
// backslash, a control character), and in the ASCII-only form.
struct EscapeTable {
  bool escaped[256] = {};
  bool escaped_ascii[256] = {};
  constexpr EscapeTable() {
    // An int counter, since an unsigned char would wrap from 255 to 0 and never end the loop.
    for (int c = 0; c < 256; ++c) {
      escaped[c] = c == '"' || c == '\\' || c < 0x20;
      escaped_ascii[c] = escaped[c] || c >= 0x7F;
    }
  }
};
constexpr EscapeTable ESCAPES;

// Copies plain runs whole and stops only at bytes the table marks. Outside ASCII-only mode the
// bytes of multi-byte characters are not marked, so they pass through undecoded.
void append_escaped(std::string& out, std::string_view text, bool ascii_only) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // A run of characters written as they are goes in at once.
    const bool* escaped = ascii_only ? ESCAPES.escaped_ascii : ESCAPES.escaped;
    std::size_t plain = i;
    while (plain < text.size() && !escaped[static_cast<unsigned char>(text[plain])]) ++plain;
    out.append(text, i, plain - i);
    i = plain;
    if (i == text.size()) break;
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        ++i;
        continue;
      case '\\':
        out += "\\\\";
        ++i;
        continue;
      case '\b':
        out += "\\b";
        ++i;
        continue;
      case '\f':
        out += "\\f";
        ++i;
        continue;
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      default:
        break;
    }
    if (c < 0x20 || (ascii_only && c == 0x7F)) {
      append_hex4(out, c);
      ++i;
      continue;
    }
    if (c < 0x80 || !ascii_only) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t cp = decode_utf8_at(text, i, length);
    if (cp > 0xFFFF) {
      char32_t v = cp - 0x10000;
      append_hex4(out, 0xD800 + static_cast<unsigned>(v >> 10));
      append_hex4(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
    } else {
      append_hex4(out, static_cast<unsigned>(cp));
    }
    i += length;
  }
  out += '"';
}

struct Style {
  const char* item_separator;
  const char* key_separator;
  const char* line_end;  // null: one line
  bool ascii_only;
  bool sort_keys;
};

void append_scalar(std::string& out, const Json& v, const Style& style) {
  switch (v.type()) {
    case Json::value_t::null:
      out += "null";
      break;
    case Json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      break;
    case Json::value_t::number_integer:
      out += std::to_string(v.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned:
      out += std::to_string(v.get<std::uint64_t>());
      break;
    case Json::value_t::number_float:
      append_double(out, v.get<double>());
      break;
    case Json::value_t::string:
      append_escaped(out, v.get_ref<const std::string&>(), style.ascii_only);
      break;
    case Json::value_t::binary:
      // The only binary value allowed is a whole number kept as its digits, which are copied out
      // unrounded.
      if (!is_big_integer(v)) throw std::logic_error("binary value in JSON output");
      out += big_integer_text(v);
      break;
    default:
      throw std::logic_error("unexpected JSON value kind");
  }
}

void append_newline(std::string& out, const Style& style, int depth) {
  out += style.line_end;
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// `depth` is the level of v itself: members go one level deeper and the closing bracket returns to
// it. The opening bracket gets no indentation, because it follows a key or the caller's own text.
// In the file layout of {"a":[1]} the 1 stands four spaces in, the ] two and the } none.
void append_value(std::string& out, const Json& v, const Style& style, int depth) {
  const bool indented = style.line_end != nullptr;
  if (v.is_object()) {
    if (v.empty()) {
      out += "{}";
      return;
    }
    // Pointers into v, so sorting copies no values and leaves the tree's own order alone; v must
    // not change meanwhile.
    std::vector<std::pair<const std::string*, const Json*>> members;
    for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(&it.key(), &it.value());
    if (style.sort_keys) {
      // UTF-8 byte order is code-point order.
      std::stable_sort(members.begin(), members.end(),
                       [](const auto& a, const auto& b) { return *a.first < *b.first; });
    }
    out += '{';
    bool first = true;
    for (const auto& [key, value] : members) {
      if (!first) out += style.item_separator;
      first = false;
      if (indented) append_newline(out, style, depth + 1);
      append_escaped(out, *key, style.ascii_only);
      out += style.key_separator;
      append_value(out, *value, style, depth + 1);
    }
    if (indented) append_newline(out, style, depth);
    out += '}';
  } else if (v.is_array()) {
    if (v.empty()) {
      out += "[]";
      return;
    }
    out += '[';
    bool first = true;
    for (const auto& item : v) {
      if (!first) out += style.item_separator;
      first = false;
      if (indented) append_newline(out, style, depth + 1);
      append_value(out, item, style, depth + 1);
    }
    if (indented) append_newline(out, style, depth);
    out += ']';
  } else {
    append_scalar(out, v, style);
  }
}

std::string write(const Json& value, const Style& style) {
  std::string out;
  append_value(out, value, style, 0);
  return out;
}

}  // namespace

std::string to_file_text(const Json& value, LineEnd line_end) {
  return write(value, {",", ": ", line_end == LineEnd::crlf ? "\r\n" : "\n", false, false});
}

// For a value placed inside text the caller writes. At depth 2 its members stand six spaces in and
// its closing bracket four.
void append_file_text(std::string& out, const Json& value, LineEnd line_end, int depth) {
  append_value(out, value, {",", ": ", line_end == LineEnd::crlf ? "\r\n" : "\n", false, false},
               depth);
}

std::string to_compact(const Json& value, bool ascii_only) {
  return write(value, {", ", ": ", nullptr, ascii_only, false});
}

// A string comes back without quotes or escapes, so the string "5" and the number 5 give the same
// text.
std::string text_of(const Json& value) {
  return value.is_string() ? value.get<std::string>() : to_compact(value);
}

// Objects that differ only in member order give the same text, at any nesting. The numbers 1 and
// 1.0 still differ, since a double keeps its point.
std::string to_canonical(const Json& value) {
  return write(value, {",", ":", nullptr, true, true});
}

std::string quote_json_string(std::string_view utf8, bool ascii_only) {
  std::string out;
  append_escaped(out, utf8, ascii_only);
  return out;
}

void append_json_string(std::string& out, std::string_view utf8) {
  append_escaped(out, utf8, false);
}

// Writes no terminating null and returns the end of the text. The caller must provide the room, at
// most 24 characters: a sign, 17 digits, a point and an exponent such as e-308.
char* write_double(char* out, double value) {
  const auto put = [&out](std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  };
  // NaN and the infinities go first, as their text has no 'e' for the search below to find.
  if (std::isnan(value)) {
    put("NaN");
    return out;
  }
  if (std::isinf(value)) {
    put(value > 0 ? "Infinity" : "-Infinity");
    return out;
  }
  // The shortest digits that read back, d.ddde±xx, rearranged.
  char sci[64];
  const char* end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  const char* p = sci;
  if (*p == '-') {
    *out++ = '-';
    ++p;
  }
  const char* e = std::find(p, end, 'e');
  int exponent = 0;
  // from_chars accepts a minus but no plus, so a plus is skipped. 1234.5 arrives as 1.2345e+03 and
  // yields the digits 12345 and exponent 3.
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  char digits[32];
  std::size_t count = 0;
  for (const char* c = p; c != e; ++c) {
    if (*c != '.') digits[count++] = *c;
  }
  const auto zeros = [&out](std::size_t n) {
    std::memset(out, '0', n);
    out += n;
  };

  // Plain notation from 0.0001 up to below 1e16; outside that an exponent is written, as in 1e-05
  // and 1e+16. Zero has exponent 0 and becomes 0.0.
  if (exponent >= -4 && exponent < 16) {
    if (exponent < 0) {
      put("0.");
      // 0.00123 has exponent -3, so two zeros stand between the point and the digits 123.
      zeros(static_cast<std::size_t>(-exponent - 1));
      put({digits, count});
      return out;
    }
    const auto int_len = static_cast<std::size_t>(exponent) + 1;
    // Too few digits to reach the point: 1500 has the digits 15 and int_len 4, so two zeros are
    // added. The ".0" keeps the number from being read back as an integer.
    if (count <= int_len) {
      put({digits, count});
      zeros(int_len - count);
      put(".0");
    } else {
      put({digits, int_len});
      *out++ = '.';
      put({digits + int_len, count - int_len});
    }
    return out;
  }
  *out++ = digits[0];
  if (count > 1) {
    *out++ = '.';
    put({digits + 1, count - 1});
  }
  const int magnitude = std::abs(exponent);
  put(exponent < 0 ? "e-" : "e+");
  // Pads the exponent to two digits; three-digit ones are written as they are.
  if (magnitude < 10) *out++ = '0';
  return std::to_chars(out, out + 8, magnitude).ptr;
}

void append_double(std::string& out, double value) {
  char text[MAX_DOUBLE_TEXT];
  out.append(text, write_double(text, value));
}

std::string format_double(double value) {
  std::string text;
  append_double(text, value);
  return text;
}

}  // namespace common
