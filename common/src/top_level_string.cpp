#include "common/top_level_string.h"

#include <algorithm>
#include <functional>

#include "common/json_pieces_reader.h"
#include "common/utf8.h"

namespace common {
namespace {

class MemberScan {
 public:
  MemberScan(std::string_view text, std::string_view key, std::string& storage)
      : text_(text), key_(key), storage_(storage) {}

  bool start_object() { return open(JsonKind::object); }
  bool start_array() { return open(JsonKind::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string_view key) {
    at_key_ = depth_ == 1 && key == key_;
    return true;
  }
  bool string(std::string_view value) {
    if (!value_at(JsonKind::string)) return true;
    // A string with escapes was decoded into the reader's buffer.
    const std::less<const char*> before;
    if (before(value.data(), text_.data()) ||
        before(text_.data() + text_.size(), value.data() + value.size())) {
      storage_.assign(value);
      value = storage_;
    }
    result_.value = value;
    return true;
  }
  // The tree's parser refuses a number beyond the range of a double, whole
  // or not: the neighbourhood of the limit is left to it.
  bool number(std::string_view literal, const NumberShape& shape) {
    value_at(JsonKind::number);
    return is_below_double_limit(literal, shape);
  }
  bool boolean(bool) {
    value_at(JsonKind::boolean);
    return true;
  }
  bool null() {
    value_at(JsonKind::null);
    return true;
  }

  TopLevelString take() { return result_; }

 private:
  // Whether the value is the one of the wanted member.
  bool value_at(JsonKind kind) {
    if (depth_ == 0) result_.root = kind;
    if (!at_key_) return false;
    at_key_ = false;
    result_.kind = kind;
    result_.value = {};
    return true;
  }
  bool open(JsonKind kind) {
    value_at(kind);
    result_.deepest = std::max(result_.deepest, ++depth_);
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  std::string_view text_;
  std::string_view key_;
  std::string& storage_;
  std::size_t depth_ = 0;
  bool at_key_ = false;
  TopLevelString result_;
};

}  // namespace

std::optional<TopLevelString> read_top_level_string(std::string_view text, std::string_view key,
                                                    std::string& storage) {
  // Checked at once, many times faster than character by character.
  if (!is_valid_utf8(text)) return std::nullopt;
  MemberScan scan(text, key, storage);
  bool taken = false;
  const auto take_piece = [&] {
    const std::string_view piece = taken ? std::string_view() : text;
    taken = true;
    return piece;
  };
  if (!JsonPiecesReader(take_piece, scan).read()) return std::nullopt;
  return scan.take();
}

}  // namespace common
