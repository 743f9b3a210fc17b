#include "collect_landings/response_decoding.h"

#include <limits>
#include <stdexcept>

#include "collect_landings/replay_schema.h"
#include "common/atomic_file.h"
#include "common/base64.h"
#include "common/errors.h"
#include "common/gzip.h"
#include "common/top_level_string.h"
#include "platform/utf8_path.h"

namespace collect_landings {
namespace {

using common::Json;

[[noreturn]] void not_an_object() {
  throw common::ValidationError("리플레이 응답의 최상위 값이 JSON 객체가 아닙니다.");
}

[[noreturn]] void no_replay_data() { throw ReplayFormatError("replayData 문자열이 없습니다."); }

// The response's "replayData" string, still encoded: a view into `text`, or
// into `storage` where it had to be decoded.
std::string_view replay_data(std::string_view text, std::string& storage) {
  // The saved response is read as it is: a byte-order mark fails the parse.
  // Text nested deeper than the parser allows is left to it, for its message.
  if (const auto read = common::read_top_level_string(text, "replayData", storage);
      read && read->deepest <= common::MAX_JSON_DEPTH) {
    if (read->root != common::JsonKind::object) not_an_object();
    if (read->kind != common::JsonKind::string || read->value.empty()) no_replay_data();
    return read->value;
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
