// The archive operations of the Collector: the slow work of archiving a match
// (hashing, download, proof, the raw file) runs without the collector lock;
// the commit (exports, index, `entries_`) runs under it as one step. A change
// of archive folder runs under the lock as a whole.
#include <optional>

#include "archive/archive_entry.h"
#include "archive/archive_exports.h"
#include "archive/archive_files.h"
#include "archive/archive_folder.h"
#include "archive/archive_index.h"
#include "archive/archived_file.h"
#include "archive/settings_file.h"
#include "collector/collector.h"
#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/json_write.h"
#include "platform/crypto.h"
#include "platform/free_memory.h"
#include "platform/utf8_path.h"
#include "replay_collector/replay_payload.h"
#include "runs/match_links.h"

namespace replay_collector {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view FOLDER_CHANGE_BUSY = "수집이 끝난 뒤 저장 폴더를 바꿔주세요.";
constexpr std::string_view CHOOSE_FOLDER = "저장할 폴더를 선택하세요.";
constexpr std::string_view FOLDER_CHANGED =
    "저장 폴더를 변경했습니다. 이전 보관 파일은 원래 폴더에 남습니다.";
constexpr std::string_view NOT_ARCHIVED = "보관된 경기를 선택하세요.";

}  // namespace

bool Collector::save(const std::string& match_id) {
  fs::path folder;
  std::optional<common::Json> stored;
  {
    std::lock_guard guard(lock_);
    folder = output_;
    stored = entries_.entry(match_id);
  }

  if (stored) {
    if (const std::optional<std::string> raw = intact_raw_file(folder, *stored)) {
      {
        std::lock_guard guard(lock_);
        if (!rank_records_.for_match(match_id).empty())
          commit_entry_locked(match_id, *stored, *raw);
      }
      log("중복 건너뜀 · " + match_id);
      return false;
    }
  }

  const std::string body = fetcher_(match_id);
  const common::Json result = validate_response(body);
  common::create_folder(folder);
  const std::string file = replay_file_name(match_id);
  common::atomic_write(folder / platform::path_from_utf8(file),
                       folder / platform::path_from_utf8(file + ".tmp"), body);
  const common::Json entry = new_entry(
      match_id, file, result, common::utc_timestamp(clock_.utc_now()), platform::sha256_hex(body));
  {
    std::lock_guard guard(lock_);
    commit_entry_locked(match_id, entry, body);
  }
  log("보관 완료 · " + common::text_of(entry["map_name"]) + " · 원본 " +
      common::text_of(entry["players"]) + "명 · " + file);
  return true;
}

void Collector::commit_entry_locked(const std::string& match_id, const common::Json& entry,
                                    std::string_view body) {
  const common::Json records = rank_records_.for_match(match_id);
  common::Json committed = entry;
  if (!records.empty()) {
    committed = with_collectors(entry, records);
    atomic_json(output_ / platform::path_from_utf8(committed["metadata_file"].get<std::string>()),
                metadata_export(match_id, records));
    atomic_json(output_ / platform::path_from_utf8(committed["upload_file"].get<std::string>()),
                upload_export(body, records));
  }
  entries_.commit(output_, match_id, committed);
  snapshot_lists_.reset();
}

common::Json Collector::archived_entry_locked(const std::string& match_id) const {
  // The ID rule comes first: only a match ID ever names a file.
  std::optional<common::Json> entry;
  if (is_match_id(match_id)) entry = entries_.entry(match_id);
  if (!entry) throw common::ValidationError(std::string(NOT_ARCHIVED));
  return std::move(*entry);
}

bool Collector::has_archived_matches() {
  std::lock_guard guard(lock_);
  return !entries_.empty();
}

void Collector::change_output(const common::Json& value) {
  std::lock_guard guard(lock_);
  if (busy_) throw common::ValidationError(std::string(FOLDER_CHANGE_BUSY));
  if (!is_nonblank_text(value)) throw common::ValidationError(std::string(CHOOSE_FOLDER));
  const fs::path folder = resolve_folder_path(value.get<std::string>());
  common::create_folder(folder);

  // The new folder's files are read before anything is replaced, so a damaged
  // file leaves the collector in its old folder.
  collector_metadata::RankRecords records(folder, clock_, records_writer_);
  ArchiveIndex index = ArchiveIndex::load(folder);
  if (settings_path_) write_settings_file(*settings_path_, folder);

  output_ = folder;
  snapshot_lists_.reset();
  entries_ = std::move(index);
  rank_records_ = std::move(records);
  platform::return_free_memory();
  log_locked(std::string(FOLDER_CHANGED));
}

}  // namespace replay_collector
