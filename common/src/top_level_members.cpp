#include "common/top_level_members.h"

#include <algorithm>
#include <functional>

#include "common/json_pieces_reader.h"
#include "common/utf8.h"

namespace common {
namespace {

// Keeps what the proof needs of the wanted top-level members. The text's
// pieces lie one after the other in memory, so that a member's text is a view
// from where its key ended to where the reader stands once its value is read.
class MemberScanner {
 public:
  explicit MemberScanner(const std::vector<std::string_view>& wanted) : wanted_(wanted) {}

  // Where the reader stands, just past the last token read.
  std::function<const char*()> position;

  bool null() { return scalar(JsonKind::null); }
  bool boolean(bool) { return scalar(JsonKind::boolean); }
  // The tree's parser refuses a number beyond the range of a double: the
  // neighbourhood of the limit stays undecided.
  bool number(std::string_view literal, const NumberShape& shape) {
    return is_below_double_limit(literal, shape) && scalar(JsonKind::number);
  }
  bool string(std::string_view) { return scalar(JsonKind::string); }
  bool key(std::string_view key) {
    if (depth_ != 1) return true;
    current_ = nullptr;
    if (std::find(wanted_.begin(), wanted_.end(), key) == wanted_.end()) return true;
    current_ = &(result_.members[std::string(key)] = TopLevelMember{});
    value_start_ = position();  // just past the key; ':' and blanks follow
    return true;
  }
  bool start_object() { return open(JsonKind::object); }
  bool end_object() { return close(); }
  bool start_array() { return open(JsonKind::array); }
  bool end_array() { return close(); }

  TopLevelMembers take() { return std::move(result_); }

 private:
  bool scalar(JsonKind kind) {
    if (depth_ == 0) result_.root = kind;
    if (depth_ == 2 && current_) ++current_->elements;
    if (depth_ == 1 && current_) finish_member(kind);
    return true;
  }
  bool open(JsonKind kind) {
    if (depth_ == 0) result_.root = kind;
    if (depth_ == 2 && current_) ++current_->elements;
    if (depth_ == 1 && current_) current_->kind = kind;
    result_.deepest = std::max(result_.deepest, ++depth_);
    return true;
  }
  bool close() {
    --depth_;
    if (depth_ == 1 && current_) finish_member(current_->kind);
    return true;
  }
  void finish_member(JsonKind kind) {
    current_->kind = kind;
    std::string_view value(value_start_, static_cast<std::size_t>(position() - value_start_));
    value.remove_prefix(value.find(':') + 1);
    current_->text = value;
    current_ = nullptr;
  }

  const std::vector<std::string_view>& wanted_;
  TopLevelMembers result_;
  std::size_t depth_ = 0;
  TopLevelMember* current_ = nullptr;
  const char* value_start_ = nullptr;
};

template <class TakePiece>
bool read_members(TakePiece take_piece, MemberScanner& scanner) {
  JsonPiecesReader reader(std::move(take_piece), scanner);
  scanner.position = [&reader] { return reader.position(); };
  return reader.read();
}

}  // namespace

const TopLevelMember* TopLevelMembers::find(std::string_view key) const {
  const auto found = members.find(key);
  return found == members.end() ? nullptr : &found->second;
}

std::optional<TopLevelMembers> read_top_level_members(std::string_view text,
                                                      const std::vector<std::string_view>& wanted) {
  // Invalid UTF-8 is refused as common::parse_json refuses it; checked here
  // at once, many times faster than character by character.
  if (!is_valid_utf8(text)) return std::nullopt;
  MemberScanner scanner(wanted);
  bool taken = false;
  const auto take_piece = [&] {
    const std::string_view piece = taken ? std::string_view() : text;
    taken = true;
    return piece;
  };
  if (!read_members(take_piece, scanner)) return std::nullopt;
  return scanner.take();
}

std::optional<TopLevelMembers> read_top_level_members(InflatingText& inflating,
                                                      const std::vector<std::string_view>& wanted) {
  MemberScanner scanner(wanted);
  const bool read = read_members([&] { return inflating.take_piece(); }, scanner);
  // Whatever the reading made of it, the inflation fails first.
  inflating.text();
  if (!read || !inflating.is_utf8()) return std::nullopt;
  return scanner.take();
}

}  // namespace common
