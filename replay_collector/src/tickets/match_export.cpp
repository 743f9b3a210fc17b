#include "tickets/match_export.h"

#include <string_view>
#include <system_error>

#include "archive/archived_file.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "platform/utf8_path.h"
#include "replay_collector/replay_payload.h"

namespace replay_collector {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TOO_LARGE = "서버 업로드 크기 한도를 넘습니다.";

// Refuses an oversized export before it is read into memory (and again after,
// in case it grew in between).
std::string read_export(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (!error && size > MAX_BODY) throw common::ValidationError(std::string(TOO_LARGE));
  return common::read_file(path);
}

}  // namespace

std::string match_export(const fs::path& folder, const common::Json& entry) {
  const bool has_upload_export = entry.contains("upload_file");
  const fs::path export_path = path_in_archive(
      folder, entry_file_name(entry, has_upload_export ? "upload_file" : "file", CHECK_PATH));

  std::string raw = common::read_file(
      folder / platform::path_from_utf8(entry_file_name(entry, "file", RAW_CHANGED)));
  prove_unchanged(raw, entry);

  // Without an upload export the raw bytes just proved are the export.
  std::string body = has_upload_export ? read_export(export_path) : std::move(raw);
  if (body.size() > MAX_BODY) throw common::ValidationError(std::string(TOO_LARGE));
  validate_response(body);
  return body;
}

}  // namespace replay_collector
