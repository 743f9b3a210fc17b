#include "common/json.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

#include "common/errors.h"

namespace common {
namespace {

// Binary subtype that marks a whole number kept as decimal text. JSON text
// never yields binary values, so the tag cannot clash with parsed data.
constexpr std::uint64_t BIG_INTEGER_SUBTYPE = 0x4E;

bool is_integer_literal(const std::string& text) {
  return text.find_first_of(".eE") == std::string::npos;
}

// Builds the DOM like nlohmann's own parser, except that an integer literal
// that overflowed into a double is kept as its exact text, and that parsing
// stops at the first array or object nested deeper than MAX_JSON_DEPTH.
class ExactNumberSax {
 public:
  using Dom = nlohmann::detail::json_sax_dom_parser<Json>;
  explicit ExactNumberSax(Json& root) : dom_(root, true) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& text) {
    if (is_integer_literal(text)) {
      Json::binary_t digits(std::vector<std::uint8_t>(text.begin(), text.end()),
                            BIG_INTEGER_SUBTYPE);
      return dom_.binary(digits);
    }
    return dom_.number_float(v, text);
  }
  bool string(Json::string_t& v) { return dom_.string(v); }
  bool binary(Json::binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
  bool key(Json::string_t& v) { return dom_.key(v); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t pos, const std::string& token, const Exception& ex) {
    return dom_.parse_error(pos, token, ex);
  }

  bool too_deep() const { return too_deep_; }

 private:
  bool enter() {
    too_deep_ = ++depth_ > MAX_JSON_DEPTH;
    return !too_deep_;
  }

  Dom dom_;
  std::size_t depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

Json parse_json(std::string_view text) {
  // The JSON library would skip a byte-order mark silently; callers that
  // accept one strip it themselves.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    throw ValidationError("Unexpected UTF-8 BOM: line 1 column 1 (char 0)");
  }
  Json root;
  ExactNumberSax sax(root);
  try {
    Json::sax_parse(text.begin(), text.end(), &sax);
  } catch (const Json::exception& e) {
    throw ValidationError(e.what());
  }
  if (sax.too_deep()) throw ValidationError(std::string(JSON_TOO_DEEP));
  return root;
}

bool is_big_integer(const Json& value) {
  return value.is_binary() && value.get_binary().has_subtype() &&
         value.get_binary().subtype() == BIG_INTEGER_SUBTYPE;
}

std::string big_integer_text(const Json& value) {
  const auto& bytes = value.get_binary();
  return std::string(bytes.begin(), bytes.end());
}

Json make_big_integer(std::string_view digits) {
  return Json::binary(std::vector<std::uint8_t>(digits.begin(), digits.end()), BIG_INTEGER_SUBTYPE);
}

bool is_number(const Json& value) { return value.is_number() || is_big_integer(value); }

Json json_number(std::string_view literal, const NumberShape& shape) {
  const char* begin = literal.data();
  const char* end = begin + literal.size();
  if (shape.integer()) {
    if (shape.negative) {
      std::int64_t value = 0;
      if (std::from_chars(begin, end, value).ec == std::errc()) return value;
    } else {
      std::uint64_t value = 0;
      if (std::from_chars(begin, end, value).ec == std::errc()) return value;
    }
    return make_big_integer(literal);
  }
  // strtod, as the tree parser reads it (out of range: ±inf or 0).
  const std::string text(literal);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace common
