#include "common/top_level_members.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cmath>

#include "common/utf8.h"

namespace common {
namespace {

constexpr double NEAR_DOUBLE_LIMIT = 1e308;

// `text` is where the stream's text starts.
template <class Stream>
class MemberScanner {
 public:
  MemberScanner(const Stream& stream, const char* text, const std::vector<std::string_view>& wanted)
      : stream_(stream), text_(text), wanted_(wanted) {}

  bool Null() { return scalar(JsonKind::null); }
  bool Bool(bool) { return scalar(JsonKind::boolean); }
  bool Int(int) { return scalar(JsonKind::number); }
  bool Uint(unsigned) { return scalar(JsonKind::number); }
  bool Int64(std::int64_t) { return scalar(JsonKind::number); }
  bool Uint64(std::uint64_t) { return scalar(JsonKind::number); }
  // The reader rounds an overflow into the range now and then, where the
  // full parse refuses it: the neighbourhood of the limit stays undecided.
  bool Double(double value) {
    return std::fabs(value) < NEAR_DOUBLE_LIMIT && scalar(JsonKind::number);
  }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return scalar(JsonKind::number); }
  bool String(const char* value, rapidjson::SizeType size, bool) {
    // Text that common::parse_json would refuse stays undecided.
    if (common::has_encoded_surrogate({value, size})) return false;
    return scalar(JsonKind::string);
  }
  bool Key(const char* key, rapidjson::SizeType size, bool) {
    if (common::has_encoded_surrogate({key, size})) return false;
    if (depth_ != 1) return true;
    const std::string_view name(key, size);
    current_ = nullptr;
    if (std::find(wanted_.begin(), wanted_.end(), name) == wanted_.end()) return true;
    current_ = &(result_.members[std::string(name)] = TopLevelMember{});
    value_start_ = stream_.Tell();  // just past the key; ':' and blanks follow
    return true;
  }
  // The iterative reader reports a bracket before it takes it.
  bool StartObject() { return open(JsonKind::object); }
  bool EndObject(rapidjson::SizeType members) { return close(members); }
  bool StartArray() { return open(JsonKind::array); }
  bool EndArray(rapidjson::SizeType elements) { return close(elements); }

  TopLevelMembers take() { return std::move(result_); }

 private:
  bool scalar(JsonKind kind) {
    if (depth_ == 0) result_.root = kind;
    if (depth_ == 1 && current_) finish_member(kind, stream_.Tell());
    return true;
  }
  bool open(JsonKind kind) {
    if (depth_ == 0) result_.root = kind;
    if (depth_ == 1 && current_) current_->kind = kind;
    result_.deepest = std::max(result_.deepest, ++depth_);
    return true;
  }
  bool close(rapidjson::SizeType count) {
    --depth_;
    if (depth_ == 1 && current_) {
      current_->elements = count;
      finish_member(current_->kind, stream_.Tell() + 1);
    }
    return true;
  }
  void finish_member(JsonKind kind, std::size_t end) {
    current_->kind = kind;
    std::string_view value(text_ + value_start_, end - value_start_);
    value.remove_prefix(value.find(':') + 1);
    current_->text = value;
    current_ = nullptr;
  }

  const Stream& stream_;
  const char* const text_;
  const std::vector<std::string_view>& wanted_;
  TopLevelMembers result_;
  std::size_t depth_ = 0;
  TopLevelMember* current_ = nullptr;
  std::size_t value_start_ = 0;
};

// Iterative: no recursion however deep the text nests.
constexpr unsigned FLAGS = rapidjson::kParseIterativeFlag;

}  // namespace

const TopLevelMember* TopLevelMembers::find(std::string_view key) const {
  const auto found = members.find(key);
  return found == members.end() ? nullptr : &found->second;
}

std::optional<TopLevelMembers> read_top_level_members(std::string_view text,
                                                      const std::vector<std::string_view>& wanted) {
  // Invalid UTF-8 is refused as common::parse_json refuses it; checked here
  // at once, many times faster than by the reader character by character.
  if (!is_valid_utf8(text)) return std::nullopt;
  rapidjson::MemoryStream stream(text.data(), text.size());
  MemberScanner scanner(stream, text.data(), wanted);
  rapidjson::Reader reader;
  if (!reader.Parse<FLAGS>(stream, scanner)) return std::nullopt;
  // The reader takes a zero byte for the end of the text.
  if (stream.Tell() != text.size()) return std::nullopt;
  return scanner.take();
}

std::optional<TopLevelMembers> read_top_level_members(InflatingText& inflating,
                                                      const std::vector<std::string_view>& wanted) {
  MemberScanner scanner(inflating, inflating.data(), wanted);
  rapidjson::Reader reader;
  const bool parsed = reader.Parse<FLAGS>(inflating, scanner);
  // Whatever the reading made of it, the inflation fails first.
  const std::string_view text = inflating.text();
  if (!parsed || !inflating.is_utf8() || inflating.Tell() != text.size()) return std::nullopt;
  return scanner.take();
}

}  // namespace common
