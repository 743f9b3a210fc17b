#include "decoded_document.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/inflating_text.h"
#include "common/json.h"
#include "common/utf8.h"
#include "number_literal.h"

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

// Builds the tree as common::parse_json does, with the position arrays taken
// aside as ReplayDocument(common::Json) takes them, and writes the file text.
class DocumentReader {
 public:
  DocumentReader(common::Json& tree, const TextSink& write) : tree_(tree, false), write_(write) {
    out_.reserve(CHUNK + CHUNK / 4);
  }

  bool Null() { return scalar("null") && (in_column() ? non_number() : tree_.null()); }
  bool Bool(bool value) {
    return scalar(value ? "true" : "false") && (in_column() ? non_number() : tree_.boolean(value));
  }
  bool Int(int) { return false; }  // numbers arrive as text
  bool Uint(unsigned) { return false; }
  bool Int64(std::int64_t) { return false; }
  bool Uint64(std::uint64_t) { return false; }
  bool Double(double) { return false; }
  bool RawNumber(const char* text, rapidjson::SizeType size, bool) {
    before_value();
    NumberLiteral number;
    if (!read_number_literal(std::string_view(text, size), out_, number)) return false;
    flush_if_full();
    if (in_column()) {
      if (open_.back().role == Role::column) column_->values.push_back(number.value());
      return true;
    }
    switch (number.kind) {
      case NumberLiteral::Kind::whole:
        return tree_.number_integer(number.whole);
      case NumberLiteral::Kind::positive_whole:
        return tree_.number_unsigned(number.positive_whole);
      case NumberLiteral::Kind::big: {
        auto digits = common::make_big_integer({text, size}).get_binary();
        return tree_.binary(digits);
      }
      case NumberLiteral::Kind::decimal:
        return tree_.number_float(number.decimal, NO_TEXT);
    }
    return false;
  }
  bool String(const char* text, rapidjson::SizeType size, bool) {
    // The tree's parser refuses a lone surrogate.
    if (common::has_encoded_surrogate({text, size})) return false;
    before_value();
    append_quoted(out_, text, size);
    flush_if_full();
    if (in_column()) return non_number();
    std::string value(text, size);
    return tree_.string(value);
  }
  bool Key(const char* text, rapidjson::SizeType size, bool) {
    if (common::has_encoded_surrogate({text, size})) return false;
    // The tree keeps one member per key: a repeated key is left to it.
    const std::string_view key(text, size);
    if (!open_.back().add_key(key)) return false;
    item_separator();
    new_line(open_.size());
    append_quoted(out_, text, size);
    out_ += ": ";
    after_key_ = true;
    key_ = key.size() == 1 ? key[0] : '\0';
    if (in_column()) return true;
    std::string name(key);
    return tree_.key(name);
  }
  bool StartObject() { return open('{', false); }
  bool EndObject(rapidjson::SizeType members) { return close('}', members); }
  bool StartArray() { return open('[', true); }
  bool EndArray(rapidjson::SizeType elements) { return close(']', elements); }

  // Hands on the rest of the text; the position arrays, one per player.
  std::vector<PositionColumns> finish() {
    write_(out_);
    out_.clear();
    return std::move(players_);
  }

 private:
  static constexpr std::size_t UNKNOWN_SIZE = static_cast<std::size_t>(-1);
  static constexpr std::size_t CHUNK = std::size_t{1} << 20;
  inline static const std::string NO_TEXT;

  // Where an array or object lies: the places a position array can be.
  enum class Role { root, players, player, samples, column, in_column, other };

  struct Open {
    Role role = Role::other;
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

  bool in_column() const {
    return !open_.empty() &&
           (open_.back().role == Role::column || open_.back().role == Role::in_column);
  }

  // The role of an array or object about to open, from where it stands and
  // the key it is the value of.
  Role role_of(bool array) const {
    if (open_.empty()) return array ? Role::other : Role::root;
    switch (open_.back().role) {
      case Role::root:
        return array && key_ == 'p' ? Role::players : Role::other;
      case Role::players:
        return array ? Role::other : Role::player;
      case Role::player:
        return !array && key_ == 'p' ? Role::samples : Role::other;
      case Role::samples:
        return array && (key_ == 't' || key_ == 'x' || key_ == 'y') ? Role::column : Role::other;
      case Role::column:
      case Role::in_column:
        return Role::in_column;
      case Role::other:
        break;
    }
    return Role::other;
  }

  // An element of a position array that is no number counts as 0.
  bool non_number() {
    if (open_.back().role != Role::column) return true;
    if (column_->first_non_number == UNKNOWN_SIZE)
      column_->first_non_number = column_->values.size();
    column_->values.push_back(0.0);
    return true;
  }

  std::optional<NumberColumn>& column_slot() {
    PositionColumns& columns = players_.back();
    return key_ == 't' ? columns.t : key_ == 'x' ? columns.x : columns.y;
  }

  void item_separator() {
    Open& current = open_.back();
    if (!current.first) out_ += ',';
    current.first = false;
  }
  void before_value() {
    if (!open_.empty() && open_.back().role == Role::players) players_.emplace_back();
    if (after_key_ || open_.empty()) {
      after_key_ = false;
      return;
    }
    item_separator();
    new_line(open_.size());
  }
  void new_line(std::size_t depth) {
    // A line end and the indent of the deepest text read: one copy per line.
    static const std::string LINE = "\r\n" + std::string(2 * common::MAX_JSON_DEPTH, ' ');
    out_.append(LINE, 0, 2 + depth * 2);
  }
  void flush_if_full() {
    if (out_.size() < CHUNK) return;
    write_(out_);
    out_.clear();
  }
  bool scalar(const char* text) {
    before_value();
    out_ += text;
    return true;
  }
  bool open(char bracket, bool array) {
    const Role role = role_of(array);
    if (role == Role::in_column && open_.back().role == Role::column) non_number();
    before_value();
    out_ += bracket;
    Open& opened = open_.emplace_back();
    opened.role = role;
    if (open_.size() > common::MAX_JSON_DEPTH) return false;
    if (role == Role::column) {
      // An empty array holds its place in the tree.
      column_ = &column_slot().emplace();
      // The coordinates mostly follow the times, one for one, and players
      // have about as many positions as the one before.
      if (const auto& times = players_.back().t; times && column_ != &*times) {
        column_->values.reserve(times->values.size());
      } else {
        column_->values.reserve(last_times_);
      }
      column_->first_non_number = UNKNOWN_SIZE;
      return tree_.start_array(0) && tree_.end_array();
    }
    if (role == Role::in_column) return true;
    return array ? tree_.start_array(UNKNOWN_SIZE) : tree_.start_object(UNKNOWN_SIZE);
  }
  bool close(char bracket, rapidjson::SizeType count) {
    const Role role = open_.back().role;
    open_.pop_back();
    if (count != 0) new_line(open_.size());
    out_ += bracket;
    flush_if_full();
    if (role == Role::column) {
      if (column_->first_non_number == UNKNOWN_SIZE)
        column_->first_non_number = column_->values.size();
      if (const auto& times = players_.back().t; times && column_ == &*times)
        last_times_ = times->values.size();
      return true;
    }
    if (role == Role::in_column) return true;
    return bracket == ']' ? tree_.end_array() : tree_.end_object();
  }

  nlohmann::detail::json_sax_dom_parser<common::Json> tree_;
  const TextSink& write_;
  std::string out_;
  std::vector<Open> open_;
  std::vector<PositionColumns> players_;
  NumberColumn* column_ = nullptr;
  std::size_t last_times_ = 0;  // positions of the last player's times
  char key_ = '\0';             // the last key read, when it is one character long
  bool after_key_ = false;
};

}  // namespace

std::optional<ReplayDocument> read_replay_document(std::string_view compressed,
                                                   const TextSink& write) {
  common::InflatingPieces stream(compressed);
  common::Json tree;
  DocumentReader reader_handler(tree, write);
  rapidjson::Reader reader;
  // Iterative: no recursion however deep the text nests. The encoding is
  // checked as the text is inflated, faster than by the reader character by
  // character.
  constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
  if (!reader.Parse<flags>(stream, reader_handler) || !stream.finished()) return std::nullopt;
  std::vector<PositionColumns> positions = reader_handler.finish();
  return ReplayDocument(std::move(tree), std::move(positions));
}

}  // namespace collect_landings
