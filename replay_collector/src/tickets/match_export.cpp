#include "tickets/match_export.h"

#include <string_view>
#include <system_error>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "platform/crypto.h"
#include "platform/same_path.h"
#include "platform/utf8_path.h"
#include "replay_collector/replay_payload.h"

namespace replay_collector {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view CHECK_PATH = "보관 경로를 확인하세요.";
constexpr std::string_view RAW_CHANGED = "원본 파일을 확인하지 못했습니다.";
constexpr std::string_view TOO_LARGE = "서버 업로드 크기 한도를 넘습니다.";

[[noreturn]] void refuse(std::string_view message) {
  throw common::ValidationError(std::string(message));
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

std::string match_export(const fs::path& folder, const common::Json& entry) {
  const bool has_upload_export = entry.contains("upload_file");
  const fs::path export_path = checked_export_path(
      folder, file_name(entry, has_upload_export ? "upload_file" : "file", CHECK_PATH));

  std::string raw =
      common::read_file(folder / platform::path_from_utf8(file_name(entry, "file", RAW_CHANGED)));
  const auto sha256 = entry.find("sha256");
  if (sha256 == entry.end() || *sha256 != platform::sha256_hex(raw)) refuse(RAW_CHANGED);

  // Without an upload export the raw bytes just proved are the export.
  std::string body = has_upload_export ? read_export(export_path) : std::move(raw);
  if (body.size() > MAX_BODY) refuse(TOO_LARGE);
  validate_response(body);
  return body;
}

}  // namespace replay_collector
