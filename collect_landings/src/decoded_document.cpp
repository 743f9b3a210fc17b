#include "decoded_document.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "common/json.h"
#include "common/json_write.h"
#include "common/utf8.h"

namespace collect_landings {
namespace {

// Escapes as common::quote_json_string does, non-ASCII kept as is.
void append_quoted(std::string& out, const char* text, std::size_t size) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xF]};
        out.append(escape, sizeof escape);
      }
    }
  }
  out.append(text + plain, size - plain);
  out += '"';
}

bool is_integer_literal(std::string_view text) {
  return text.find_first_of(".eE") == std::string_view::npos;
}

// common::format_double of a decimal literal without exponent and with at
// most 15 significant digits, straight from its text: such a literal is the
// shortest text of its double (no two such literals share a double), so the
// shortest form is its own digits without the zeros around them. Writes
// nothing and answers false for any other literal, and where the exponent
// form would be used.
bool append_plain_decimal(std::string& out, std::string_view text) {
  std::size_t i = text[0] == '-' ? 1 : 0;
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || text.find_first_of("eE") != std::string_view::npos)
    return false;
  std::string_view whole = text.substr(i, point - i);
  std::string_view fraction = text.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  if (whole == "0") {
    // 0.000ddd: exponent -(leading zeros + 1), fixed from -4 up.
    const std::size_t zeros = fraction.find_first_not_of('0');
    if (zeros == std::string_view::npos) {
      out.append(text.substr(0, i));
      out += "0.0";
      return true;
    }
    if (zeros > 3 || fraction.size() - zeros > 15) return false;
    out.append(text.substr(0, i));
    out += "0.";
    out.append(fraction);
    return true;
  }
  // Exponent whole.size() - 1, fixed below 16.
  if (whole.size() > 16 || whole.size() + fraction.size() > 15) return false;
  out.append(text.substr(0, i));
  out.append(whole);
  out += '.';
  if (fraction.empty()) {
    out += '0';
  } else {
    out.append(fraction);
  }
  return true;
}

// Builds the tree as common::parse_json does and writes the file text.
class DocumentReader {
 public:
  DocumentReader(common::Json& tree, std::size_t expected_size) : tree_(tree, false) {
    out_.reserve(expected_size);
  }

  bool Null() { return tree_.null() && scalar("null"); }
  bool Bool(bool value) { return tree_.boolean(value) && scalar(value ? "true" : "false"); }
  bool Int(int) { return false; }  // numbers arrive as text
  bool Uint(unsigned) { return false; }
  bool Int64(std::int64_t) { return false; }
  bool Uint64(std::uint64_t) { return false; }
  bool Double(double) { return false; }
  bool RawNumber(const char* text, rapidjson::SizeType size, bool) {
    before_value();
    return append_number(std::string_view(text, size));
  }
  bool String(const char* text, rapidjson::SizeType size, bool) {
    // The tree's parser refuses a lone surrogate.
    if (common::has_encoded_surrogate({text, size})) return false;
    std::string value(text, size);
    if (!tree_.string(value)) return false;
    before_value();
    append_quoted(out_, text, size);
    return true;
  }
  bool Key(const char* text, rapidjson::SizeType size, bool) {
    if (common::has_encoded_surrogate({text, size})) return false;
    // The tree keeps one member per key: a repeated key is left to it.
    const std::string_view key(text, size);
    if (!open_.back().add_key(key)) return false;
    std::string name(key);
    if (!tree_.key(name)) return false;
    item_separator();
    new_line(open_.size());
    append_quoted(out_, text, size);
    out_ += ": ";
    after_key_ = true;
    return true;
  }
  bool StartObject() { return tree_.start_object(UNKNOWN_SIZE) && open('{'); }
  bool EndObject(rapidjson::SizeType members) { return tree_.end_object() && close('}', members); }
  bool StartArray() { return tree_.start_array(UNKNOWN_SIZE) && open('['); }
  bool EndArray(rapidjson::SizeType elements) { return tree_.end_array() && close(']', elements); }

  std::string take() { return std::move(out_); }

 private:
  static constexpr std::size_t UNKNOWN_SIZE = static_cast<std::size_t>(-1);

  struct Open {
    bool first = true;
    // Searched in turn while few, hashed beyond: an object of many members
    // costs no more than its members.
    std::vector<std::string> few_keys;
    std::unordered_set<std::string> many_keys;

    bool add_key(std::string_view key) {
      constexpr std::size_t FEW = 16;
      if (many_keys.empty() && few_keys.size() < FEW) {
        if (std::find(few_keys.begin(), few_keys.end(), key) != few_keys.end()) return false;
        few_keys.emplace_back(key);
        return true;
      }
      if (many_keys.empty()) {
        many_keys.insert(std::make_move_iterator(few_keys.begin()),
                         std::make_move_iterator(few_keys.end()));
        few_keys.clear();
      }
      return many_keys.emplace(key).second;
    }
  };

  void item_separator() {
    Open& current = open_.back();
    if (!current.first) out_ += ',';
    current.first = false;
  }
  void before_value() {
    if (after_key_ || open_.empty()) {
      after_key_ = false;
      return;
    }
    item_separator();
    new_line(open_.size());
  }
  void new_line(std::size_t depth) {
    out_ += "\r\n";
    out_.append(depth * 2, ' ');
  }
  bool scalar(const char* text) {
    before_value();
    out_ += text;
    return true;
  }
  bool open(char bracket) {
    before_value();
    out_ += bracket;
    open_.emplace_back();
    return true;
  }
  bool close(char bracket, rapidjson::SizeType count) {
    open_.pop_back();
    if (count != 0) new_line(open_.size());
    out_ += bracket;
    return true;
  }
  bool append_number(std::string_view text) {
    const char* end = text.data() + text.size();
    char buf[32];
    if (is_integer_literal(text)) {
      // Within 64 bits the tree holds the value ("-0" reads as 0); beyond,
      // the digits as read.
      if (text[0] == '-') {
        std::int64_t value = 0;
        if (const auto read = std::from_chars(text.data(), end, value);
            read.ec == std::errc() && read.ptr == end) {
          out_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
          return tree_.number_integer(value);
        }
      } else {
        std::uint64_t value = 0;
        if (const auto read = std::from_chars(text.data(), end, value);
            read.ec == std::errc() && read.ptr == end) {
          out_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
          return tree_.number_unsigned(value);
        }
      }
      out_ += text;
      auto digits = common::make_big_integer(text).get_binary();
      return tree_.binary(digits);
    }
    // strtod as the tree's parser reads: an underflow becomes zero or a
    // subnormal, an overflow is refused.
    const std::string terminated(text);
    const double value = std::strtod(terminated.c_str(), nullptr);
    if (!std::isfinite(value)) return false;
    if (!append_plain_decimal(out_, text)) out_ += common::format_double(value);
    return tree_.number_float(value, terminated);
  }

  nlohmann::detail::json_sax_dom_parser<common::Json> tree_;
  std::string out_;
  std::vector<Open> open_;
  bool after_key_ = false;
};

}  // namespace

std::optional<DecodedDocument> read_decoded_document(std::string_view document) {
  rapidjson::MemoryStream stream(document.data(), document.size());
  DecodedDocument decoded;
  // The indented text is about twice the compact document.
  DocumentReader reader_handler(decoded.tree, document.size() * 2);
  rapidjson::Reader reader;
  // Iterative: no recursion however deep the text nests. Encoding checked:
  // invalid UTF-8 is refused as the tree's parser refuses it.
  constexpr unsigned flags = rapidjson::kParseIterativeFlag |
                             rapidjson::kParseValidateEncodingFlag |
                             rapidjson::kParseNumbersAsStringsFlag;
  if (!reader.Parse<flags>(stream, reader_handler)) return std::nullopt;
  // The reader takes a zero byte for the end of the text.
  if (stream.Tell() != document.size()) return std::nullopt;
  decoded.file_text = reader_handler.take();
  return decoded;
}

}  // namespace collect_landings
