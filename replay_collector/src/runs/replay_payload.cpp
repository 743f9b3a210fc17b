#include "replay_collector/replay_payload.h"

#include <string>

#include "collect_landings/replay_schema.h"
#include "common/base64.h"
#include "common/errors.h"
#include "common/gzip.h"
#include "common/utf8.h"
#include "runs/document_encoding.h"

namespace replay_collector {
namespace {

constexpr std::size_t MIN_PLAYERS = 1;
constexpr std::size_t MAX_PLAYERS = 150;

// The gzip stream that the response carries, still compressed.
std::string compressed_document(std::string_view body) {
  const common::Json response = common::parse_json(common::skip_bom(body));
  const auto data = response.is_object() ? response.find("replayData") : response.end();
  if (data == response.end() || !data->is_string()) {
    throw common::ValidationError(
        "실제 replayData 응답이 아닙니다. 로그인 HTML이나 오류 응답은 저장하지 않았습니다.");
  }
  return common::base64_decode_strict(data->get_ref<const std::string&>());
}

void check_body_size(std::string_view body) {
  if (body.size() > MAX_BODY)
    throw common::ValidationError("리플레이 응답은 최대 3MB까지 보관합니다.");
}

common::Json parsed_document(std::string_view body) {
  // Never expand more than one byte past the limit: enough to know it is
  // exceeded, and a hostile stream is cut off there.
  const std::string text = common::gunzip(compressed_document(body), MAX_DECODED + 1);
  if (text.size() > MAX_DECODED) throw common::ValidationError("압축 해제 크기가 20MB를 넘습니다.");
  std::string converted;
  return common::parse_json(json_text_as_utf8(text, converted));
}

}  // namespace

common::Json validate_response(std::string_view body) {
  check_body_size(body);
  const common::Json document = parsed_document(body);
  collect_landings::validate_schema(document);
  const std::size_t players = document["p"].size();
  if (players < MIN_PLAYERS || players > MAX_PLAYERS) {
    throw common::ValidationError("플레이어 수가 지원 범위를 벗어납니다.");
  }
  const common::Json& match = document["t"];
  common::Json result = common::Json::object();
  result["map_id"] = match.contains("m") ? match["m"] : common::Json("unknown");
  result["players"] = players;
  return result;
}

common::Json replay_document(std::string_view body) {
  check_body_size(body);
  return parsed_document(body);
}

}  // namespace replay_collector
