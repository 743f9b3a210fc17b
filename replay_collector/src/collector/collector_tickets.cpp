#include <string_view>
#include <system_error>

#include "collector/collector.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "platform/crypto.h"
#include "platform/same_path.h"
#include "platform/utf8_path.h"
#include "replay_collector/replay_payload.h"
#include "runs/match_links.h"

namespace replay_collector {

namespace fs = std::filesystem;

namespace {

constexpr double TICKET_SECONDS = 300;
constexpr std::size_t TICKET_MATCHES = 50;

constexpr std::string_view RUN_BUSY = "수집이 끝난 뒤 업로드하세요.";
constexpr std::string_view NOTHING_COLLECTED = "먼저 경기를 수집하세요.";
constexpr std::string_view TICKET_EXPIRED =
    "업로드 요청이 만료됐습니다. 수집기에서 다시 눌러주세요.";
constexpr std::string_view ALREADY_CLAIMED = "이미 처리한 업로드 요청입니다.";
constexpr std::string_view NOT_ARCHIVED = "보관된 경기를 선택하세요.";
constexpr std::string_view CHECK_PATH = "보관 경로를 확인하세요.";
constexpr std::string_view RAW_CHANGED = "원본 파일을 확인하지 못했습니다.";
constexpr std::string_view TOO_LARGE = "서버 업로드 크기 한도를 넘습니다.";

[[noreturn]] void refuse(std::string_view message) {
  throw common::ValidationError(std::string(message));
}

// The last run's "match_ids" when it has any, else the archive's last IDs.
std::vector<std::string> candidates(const std::optional<common::Json>& last_result,
                                    const common::Json& entries) {
  std::vector<std::string> ids;
  if (last_result && last_result->is_object()) {
    const auto found = last_result->find("match_ids");
    if (found != last_result->end() && found->is_array() && !found->empty()) {
      for (const common::Json& id : *found) {
        if (id.is_string()) ids.push_back(id.get<std::string>());
      }
      return ids;
    }
  }
  const std::size_t skip = entries.size() > TICKET_MATCHES ? entries.size() - TICKET_MATCHES : 0;
  std::size_t position = 0;
  for (const auto& [id, entry] : entries.items()) {
    if (position++ >= skip) ids.push_back(id);
  }
  return ids;
}

// The entry's file name under `key`: a text without NUL (the system would
// read a path only up to it), else refused with `message`.
std::string file_name(const common::Json& entry, const char* key, std::string_view message) {
  const auto found = entry.find(key);
  if (found == entry.end() || !found->is_string()) refuse(message);
  std::string name = found->get<std::string>();
  if (name.find('\0') != std::string::npos) refuse(message);
  return name;
}

// The export file resolved through links, "." and ".."; it must lie directly
// in the archive folder, whatever the index says.
fs::path checked_export_path(const fs::path& archive, const std::string& name) {
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(archive, error);
  if (error) refuse(CHECK_PATH);
  const fs::path resolved = fs::weakly_canonical(archive / platform::path_from_utf8(name), error);
  if (error || !platform::same_path(resolved.parent_path(), folder)) refuse(CHECK_PATH);
  return resolved;
}

// Refuses an oversized export before it is read into memory (and again after,
// in case it grew in between).
std::string read_export(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (!error && size > MAX_BODY) refuse(TOO_LARGE);
  return common::read_file(path);
}

}  // namespace

std::string Collector::upload_ticket() {
  std::lock_guard guard(lock);
  if (busy) refuse(RUN_BUSY);
  std::vector<std::string> ids;
  for (std::string& id : candidates(last_result, entries)) {
    if (ids.size() == TICKET_MATCHES) break;
    if (entries.contains(id)) ids.push_back(std::move(id));
  }
  if (ids.empty()) refuse(NOTHING_COLLECTED);

  std::string token = platform::random_token();
  const double now = clock.monotonic_seconds();
  std::erase_if(upload_tickets, [now](const auto& item) { return item.second.expires <= now; });
  upload_tickets[token] =
      UploadTicket{now + TICKET_SECONDS, std::move(ids), false, platform::path_to_utf8(output)};
  return token;
}

common::Json Collector::ticket_info(const std::string& token, bool claim) {
  std::lock_guard guard(lock);
  // Every stored token is compared in full, so the time taken does not tell
  // how much of a guess was right.
  UploadTicket* ticket = nullptr;
  for (auto& [stored, candidate] : upload_tickets) {
    if (platform::constant_time_equal(stored, token)) ticket = &candidate;
  }
  if (!ticket || ticket->expires <= clock.monotonic_seconds() ||
      ticket->folder != platform::path_to_utf8(output)) {
    refuse(TICKET_EXPIRED);
  }
  if (claim) {
    if (ticket->claimed) refuse(ALREADY_CLAIMED);
    ticket->claimed = true;
  }

  common::Json rows = common::Json::array();
  for (const std::string& id : ticket->ids) {
    // Only an index edited outside the program loses an entry; its match can
    // no longer be exported, so it is not offered.
    const auto entry = entries.find(id);
    if (entry == entries.end()) continue;
    const auto field = [&entry](const char* key) {
      return entry->is_object() ? entry->value(key, common::Json()) : common::Json();
    };
    rows.push_back(
        {{"match_id", id}, {"map_name", field("map_name")}, {"players", field("players")}});
  }
  return rows;
}

std::string Collector::export_match(const std::string& match_id) {
  std::lock_guard guard(lock);
  if (!is_match_id(match_id) || !entries.contains(match_id)) refuse(NOT_ARCHIVED);
  const common::Json& entry = entries.at(match_id);

  const bool has_upload_export = entry.contains("upload_file");
  const fs::path export_path = checked_export_path(
      output, file_name(entry, has_upload_export ? "upload_file" : "file", CHECK_PATH));

  std::string raw =
      common::read_file(output / platform::path_from_utf8(file_name(entry, "file", RAW_CHANGED)));
  const auto sha256 = entry.find("sha256");
  if (sha256 == entry.end() || *sha256 != platform::sha256_hex(raw)) refuse(RAW_CHANGED);

  // Without an upload export the raw bytes just proved are the export.
  std::string body = has_upload_export ? read_export(export_path) : std::move(raw);
  if (body.size() > MAX_BODY) refuse(TOO_LARGE);
  validate_response(body);
  return body;
}

}  // namespace replay_collector
