// The archive store's operations of the Collector: the slow work (hashing,
// download, validation, the raw file) runs without the collector lock; the
// commit (exports, index, `entries`) runs under it as one step.
#include <optional>
#include <system_error>

#include "archive/archive_entry.h"
#include "archive/archive_exports.h"
#include "archive/archive_files.h"
#include "archive/archive_index.h"
#include "archive/regular_file.h"
#include "collector/collector.h"
#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/json_write.h"
#include "platform/crypto.h"
#include "platform/utf8_path.h"
#include "replay_collector/replay_payload.h"

namespace replay_collector {
namespace fs = std::filesystem;
namespace {

// The bytes of the entry's raw file when it is still intact: a regular file
// whose digest equals the entry's "sha256".
std::optional<std::string> intact_raw_file(const fs::path& folder, const common::Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto file = entry.find("file");
  const auto digest = entry.find("sha256");
  if (file == entry.end() || !file->is_string() || digest == entry.end() || !digest->is_string()) {
    return std::nullopt;
  }
  const fs::path path = folder / platform::path_from_utf8(file->get_ref<const std::string&>());
  if (!is_existing_regular_file(path)) return std::nullopt;
  std::string bytes = common::read_file(path);
  if (platform::sha256_hex(bytes) != digest->get_ref<const std::string&>()) return std::nullopt;
  return bytes;
}

std::string as_text(const common::Json& value) {
  return value.is_string() ? value.get<std::string>() : common::to_compact(value);
}

void create_folder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    throw common::IoError(
        fs::filesystem_error("보관 폴더를 만들지 못했습니다", folder, error).what());
  }
}

}  // namespace

bool Collector::save(const std::string& match_id) {
  fs::path folder;
  Fetcher fetch;
  std::optional<common::Json> stored;
  {
    std::lock_guard guard(lock);
    folder = output;
    fetch = fetcher;
    if (const auto found = entries.find(match_id); found != entries.end()) stored = *found;
  }

  if (stored) {
    if (const std::optional<std::string> raw = intact_raw_file(folder, *stored)) {
      {
        std::lock_guard guard(lock);
        if (!rank_records.for_match(match_id).empty()) commit_entry(match_id, *stored, *raw);
      }
      log("중복 건너뜀 · " + match_id);
      return false;
    }
  }

  const std::string body = fetch(match_id);
  const common::Json result = validate_response(body);
  create_folder(folder);
  const std::string file = replay_file_name(match_id);
  common::atomic_write(folder / platform::path_from_utf8(file),
                       folder / platform::path_from_utf8(file + ".tmp"), body);
  const common::Json entry = new_entry(
      match_id, file, result, common::utc_timestamp(clock.utc_now()), platform::sha256_hex(body));
  {
    std::lock_guard guard(lock);
    commit_entry(match_id, entry, body);
  }
  log("보관 완료 · " + as_text(entry["map_name"]) + " · 원본 " + as_text(entry["players"]) +
      "명 · " + file);
  return true;
}

void Collector::commit_entry(const std::string& match_id, const common::Json& entry,
                             std::string_view body) {
  std::lock_guard guard(lock);
  const common::Json records = rank_records.for_match(match_id);
  common::Json committed = entry;
  if (!records.empty()) {
    committed = with_collectors(entry, records);
    atomic_json(output / platform::path_from_utf8(committed["metadata_file"].get<std::string>()),
                metadata_export(match_id, records));
    atomic_json(output / platform::path_from_utf8(committed["upload_file"].get<std::string>()),
                upload_export(body, records));
  }
  common::Json index = common::Json::object();
  index["version"] = 2;
  index["matches"] = entries;
  index["matches"][match_id] = std::move(committed);
  atomic_json(output / platform::path_from_utf8(INDEX_FILE), index);
  entries = std::move(index["matches"]);
}

}  // namespace replay_collector
