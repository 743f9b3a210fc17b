#include "replay_collector/replay_payload.h"

#include <string>

#include "collect_landings/replay_schema.h"
#include "common/base64.h"
#include "common/errors.h"
#include "common/gzip.h"
#include "common/top_level_members.h"
#include "common/top_level_string.h"
#include "common/utf8.h"
#include "runs/document_encoding.h"

namespace replay_collector {
namespace {

constexpr std::size_t MIN_PLAYERS = 1;
constexpr std::size_t MAX_PLAYERS = 150;

[[noreturn]] void not_a_replay() {
  throw common::ValidationError(
      "실제 replayData 응답이 아닙니다. 로그인 HTML이나 오류 응답은 저장하지 않았습니다.");
}

// The gzip stream that the response carries, still compressed.
std::string compressed_document(std::string_view body) {
  const std::string_view text = common::skip_bom(body);
  std::string storage;
  if (const auto read = common::read_top_level_string(text, "replayData", storage)) {
    if (read->root != common::JsonKind::object || read->kind != common::JsonKind::string) {
      not_a_replay();
    }
    return common::base64_decode_strict(read->value);
  }
  const common::Json response = common::parse_json(text);
  const auto data = response.is_object() ? response.find("replayData") : response.end();
  if (data == response.end() || !data->is_string()) not_a_replay();
  return common::base64_decode_strict(data->get_ref<const std::string&>());
}

void check_body_size(std::string_view body) {
  if (body.size() > MAX_BODY)
    throw common::ValidationError("리플레이 응답은 최대 3MB까지 보관합니다.");
}

// Never expand more than one byte past the limit: enough to know it is
// exceeded, and a hostile stream is cut off there.
constexpr std::size_t INFLATION_CAP = MAX_DECODED + 1;

void check_document_size(std::string_view text) {
  if (text.size() > MAX_DECODED) throw common::ValidationError("압축 해제 크기가 20MB를 넘습니다.");
}

std::string document_text(std::string_view body) {
  std::string text = common::gunzip(compressed_document(body), INFLATION_CAP);
  check_document_size(text);
  return text;
}

// What the proof judges of a replay document: "o" and "t" as they are, "m"
// and "p" only as present ("p" as an array or not), and the player count.
struct DocumentParts {
  common::Json document;
  std::size_t players = 0;
};

const std::vector<std::string_view> JUDGED_MEMBERS = {"m", "o", "p", "t"};

DocumentParts parts_of(const common::TopLevelMembers& read) {
  if (read.root != common::JsonKind::object) return {common::Json::array(), 0};
  DocumentParts parts{common::Json::object(), 0};
  for (const auto& [key, member] : read.members) {
    if (key == "p") {
      parts.document[key] =
          member.kind == common::JsonKind::array ? common::Json::array() : common::Json(nullptr);
      parts.players = member.elements;
    } else if (key == "m") {
      parts.document[key] = nullptr;
    } else {
      parts.document[key] = common::parse_json(member.text);
    }
  }
  return parts;
}

DocumentParts document_parts(std::string_view text) {
  if (const auto read = common::read_top_level_members(text, JUDGED_MEMBERS)) {
    return parts_of(*read);
  }
  DocumentParts parts{common::parse_json(text), 0};
  const common::Json& document = parts.document;
  const auto players = document.is_object() ? document.find("p") : document.end();
  if (players != document.end() && players->is_array()) parts.players = players->size();
  return parts;
}

}  // namespace

common::Json validate_response(std::string_view body) {
  check_body_size(body);
  const std::string compressed = compressed_document(body);
  // The document is read as it is inflated. Text that reading refuses (in
  // another encoding, say) is read again once whole, the way that also
  // gives the failures users know.
  common::InflatingText inflating(compressed, INFLATION_CAP);
  const auto read = common::read_top_level_members(inflating, JUDGED_MEMBERS);
  const std::string_view text = inflating.text();
  check_document_size(text);
  std::string converted;
  const DocumentParts parts =
      read ? parts_of(*read) : document_parts(json_text_as_utf8(text, converted));
  collect_landings::validate_schema(parts.document);
  if (parts.players < MIN_PLAYERS || parts.players > MAX_PLAYERS) {
    throw common::ValidationError("플레이어 수가 지원 범위를 벗어납니다.");
  }
  const common::Json& match = parts.document["t"];
  common::Json result = common::Json::object();
  result["map_id"] = match.contains("m") ? match["m"] : common::Json("unknown");
  result["players"] = parts.players;
  return result;
}

common::Json replay_document(std::string_view body) {
  check_body_size(body);
  const std::string text = document_text(body);
  std::string converted;
  return common::parse_json(json_text_as_utf8(text, converted));
}

std::string replay_stream(std::string_view body) {
  check_body_size(body);
  return compressed_document(body);
}

}  // namespace replay_collector
