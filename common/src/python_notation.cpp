/*
 * Writes a JSON tree as Python literal text into one growing string. A recursive walk handles
 * containers and passes keys and string values to the quoting function, which picks the quote
 * character and escapes what cannot stand as it is. The public entry point starts the walk with an
 * empty string, and an exception from a node that has no notation discards the partial text.
 */
#include "common/python_notation.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "common/json_write.h"
#include "common/unicode.h"
#include "common/utf8.h"

namespace common {
namespace {

void append_hex_escape(std::string& out, char32_t cp) {
  // The longest form, "\U" and eight digits, takes 10 characters and the closing null, so 12 are
  // enough.
  char text[12];
  if (cp <= 0xFF) {
    std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(cp));
  } else if (cp <= 0xFFFF) {
    std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(cp));
  } else {
    std::snprintf(text, sizeof text, "\\U%08x", static_cast<unsigned>(cp));
  }
  out += text;
}

std::string float_notation(double value) {
  // Only finite values reach format_double; NaN and the infinities get their Python spelling here.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return format_double(value);
}

void append_notation(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      // The separator is empty before the first member only, so {"a":1,"b":null} becomes {'a': 1,
      // 'b': None} with no trailing comma.
      const char* separator = "";
      for (auto it = value.begin(); it != value.end(); ++it) {
        out += separator;
        out += python_string_notation(it.key());
        out += ": ";
        append_notation(out, it.value());
        separator = ", ";
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      const char* separator = "";
      for (const auto& element : value) {
        out += separator;
        append_notation(out, element);
        separator = ", ";
      }
      out += ']';
      break;
    }
    case Json::value_t::string:
      out += python_string_notation(value.get_ref<const std::string&>());
      break;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "True" : "False";
      break;
    case Json::value_t::null:
      out += "None";
      break;
    case Json::value_t::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      break;
    case Json::value_t::number_float:
      out += float_notation(value.get<double>());
      break;
    case Json::value_t::binary:
      // A binary node is accepted only when is_big_integer recognises it; its text then goes out
      // without quotes, as the other numbers do.
      if (!is_big_integer(value)) throw std::logic_error("binary value in a parsed document");
      out += big_integer_text(value);
      break;
    case Json::value_t::discarded:
      throw std::logic_error("discarded value in a parsed document");
  }
}

}  // namespace

std::string python_string_notation(std::string_view text) {
  // Invalid sequences read as U+FFFD, so that no decoding runs off the end.
  const std::string sanitized = is_valid_utf8(text) ? std::string() : sanitize_utf8(text);
  // An empty sanitized string means the text was valid: each invalid sequence leaves a replacement
  // character, so invalid text never sanitizes to nothing.
  const std::string_view utf8 = sanitized.empty() ? text : sanitized;
  // Double quotes are chosen only when the text has a single quote and no double quote. With both
  // present, single quotes stay and the inner ones are escaped: it's "x" becomes 'it\'s "x"'.
  const bool double_quotes =
      utf8.find('\'') != std::string_view::npos && utf8.find('"') == std::string_view::npos;
  const char quote = double_quotes ? '"' : '\'';
  std::string out(1, quote);
  std::size_t i = 0, length = 0;
  while (i < utf8.size()) {
    const char32_t cp = decode_utf8_at(utf8, i, length);
    if (cp == static_cast<char32_t>(quote) || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (is_unicode_printable(cp)) {
      out.append(utf8.substr(i, length));
    } else {
      append_hex_escape(out, cp);
    }
    i += length;
  }
  out += quote;
  return out;
}

std::string python_notation(const Json& value) {
  std::string out;
  append_notation(out, value);
  return out;
}

}  // namespace common
