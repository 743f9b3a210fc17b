#include "collect_landings/response_decoding.h"

#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

#include "collect_landings/replay_schema.h"
#include "common/atomic_file.h"
#include "common/base64.h"
#include "common/errors.h"
#include "common/gzip.h"
#include "common/top_level_members.h"
#include "common/utf8.h"
#include "json_pieces_reader.h"
#include "number_literal.h"
#include "platform/utf8_path.h"

namespace collect_landings {
namespace {

using common::Json;

// What the response holds at its top, read in one pass without a tree: the
// root's kind and the last "replayData" member's, and that member's value
// where it is a string. The value is a view into the text where it has no
// escapes, and decoded into `decoded` where it has.
class ResponseScan {
 public:
  ResponseScan(std::string_view text, std::string& decoded) : text_(text), decoded_(decoded) {}

  bool start_object() { return open(common::JsonKind::object); }
  bool start_array() { return open(common::JsonKind::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string_view key) {
    at_replay_data_ = depth_ == 1 && key == "replayData";
    return true;
  }
  bool string(std::string_view value) {
    if (!value_at(common::JsonKind::string)) return true;
    const std::less<const char*> before;
    if (before(value.data(), text_.data()) ||
        before(text_.data() + text_.size(), value.data() + value.size())) {
      decoded_.assign(value);
      value = decoded_;
    }
    replay_data_ = value;
    return true;
  }
  // The tree's parser refuses a number beyond the range of a double.
  bool number(std::string_view literal, const NumberShape& shape) {
    value_at(common::JsonKind::number);
    NumberLiteral number;
    return read_number_literal(literal, shape, number);
  }
  bool boolean(bool) {
    value_at(common::JsonKind::boolean);
    return true;
  }
  bool null() {
    value_at(common::JsonKind::null);
    return true;
  }

  common::JsonKind root() const { return root_; }
  // The last "replayData" member's kind, if the root has one.
  std::optional<common::JsonKind> replay_data_kind() const { return replay_data_kind_; }
  std::string_view replay_data() const { return replay_data_; }

 private:
  // Whether the value is the one of a "replayData" member of the root.
  bool value_at(common::JsonKind kind) {
    if (depth_ == 0) root_ = kind;
    if (!at_replay_data_) return false;
    at_replay_data_ = false;
    replay_data_kind_ = kind;
    return true;
  }
  // Text nested deeper than the parser allows is left to it, for its message.
  bool open(common::JsonKind kind) {
    value_at(kind);
    return ++depth_ <= common::MAX_JSON_DEPTH;
  }
  bool close() {
    --depth_;
    return true;
  }

  std::string_view text_;
  std::string& decoded_;
  std::size_t depth_ = 0;
  bool at_replay_data_ = false;
  common::JsonKind root_ = common::JsonKind::null;
  std::optional<common::JsonKind> replay_data_kind_;
  std::string_view replay_data_;
};

[[noreturn]] void not_an_object() {
  throw common::ValidationError("리플레이 응답의 최상위 값이 JSON 객체가 아닙니다.");
}

[[noreturn]] void no_replay_data() { throw ReplayFormatError("replayData 문자열이 없습니다."); }

// The response's "replayData" string, still encoded: a view into `text`, or
// into `storage` where it had to be decoded.
std::string_view replay_data(std::string_view text, std::string& storage) {
  // The saved response is read as it is: a byte-order mark fails the parse.
  if (common::is_valid_utf8(text)) {
    ResponseScan scan(text, storage);
    bool taken = false;
    const auto take_piece = [&] {
      const std::string_view piece = taken ? std::string_view() : text;
      taken = true;
      return piece;
    };
    if (JsonPiecesReader(take_piece, scan).read()) {
      if (scan.root() != common::JsonKind::object) not_an_object();
      if (scan.replay_data_kind() != common::JsonKind::string || scan.replay_data().empty()) {
        no_replay_data();
      }
      return scan.replay_data();
    }
  }
  const Json response = common::parse_json(text);
  if (!response.is_object()) not_an_object();
  const auto data = response.find("replayData");
  if (data == response.end() || !data->is_string() || data->get_ref<const std::string&>().empty()) {
    no_replay_data();
  }
  storage = data->get<std::string>();
  return storage;
}

// Decoder, decompressor and parser failures alike (validation, I/O and
// corrupt-stream failures are all runtime errors).
ReplayFormatError decoding_failure(const std::runtime_error& e) {
  return ReplayFormatError(std::string("replayData 디코딩 실패: ") + e.what());
}

}  // namespace

std::string compressed_document(const std::filesystem::path& path) {
  std::string text;
  try {
    text = common::read_file(path);
  } catch (const common::IoError& e) {
    throw common::IoError(std::string(e.what()) + " " + platform::path_to_utf8(path));
  }
  std::string storage;
  const std::string_view encoded = replay_data(text, storage);
  try {
    return common::base64_decode_strict(encoded);
  } catch (const std::runtime_error& e) {
    throw decoding_failure(e);
  }
}

std::string inflate_document(std::string_view compressed) {
  try {
    return common::gunzip(compressed, std::numeric_limits<std::size_t>::max());
  } catch (const std::runtime_error& e) {
    throw decoding_failure(e);
  }
}

std::string decode_document_text(const std::filesystem::path& path) {
  return inflate_document(compressed_document(path));
}

Json parse_document(std::string_view text) {
  Json document;
  try {
    document = common::parse_json(text);
  } catch (const std::runtime_error& e) {
    throw decoding_failure(e);
  }
  if (!document.is_object()) {
    throw ReplayFormatError("압축 해제 결과의 최상위 값이 객체가 아닙니다.");
  }
  return document;
}

Json decode_response(const std::filesystem::path& path) {
  return parse_document(decode_document_text(path));
}

std::string infer_match_id(const std::filesystem::path& response_path) {
  std::string name = platform::path_to_utf8(response_path.filename());
  // The last suffix counts only when its dot is neither the first nor the
  // last character of the name (".json" alone and "name." have none).
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0 && dot + 1 != name.size()) name.erase(dot);
  return name.rfind("match.", 0) == 0 ? name : "unknown";
}

}  // namespace collect_landings
