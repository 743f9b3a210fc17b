/*
 * Reads the raw replay file an archive entry names and returns its bytes only when their hash
 * matches the entry. read_raw_file makes the checks in order of cost: name, location, existence,
 * size, then content. proven_raw_file turns a refusal into a ValidationError and intact_raw_file
 * turns it into an absent value, while an IoError passes through both.
 */
#include "archive/archived_file.h"

#include <system_error>

#include "archive/regular_file.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "platform/crypto.h"
#include "platform/same_path.h"
#include "platform/utf8_path.h"
#include "replay_collector/replay_payload.h"

namespace replay_collector {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse(std::string_view message) {
  throw common::ValidationError(std::string(message));
}

bool raw_unchanged(std::string_view raw, const common::Json& entry) {
  // An entry without "sha256" counts as changed, since nothing can then be proved.
  const auto sha256 = entry.find("sha256");
  return sha256 != entry.end() && *sha256 == platform::sha256_hex(raw);
}

// The raw file's bytes, or why they are refused.
struct RawFile {
  // Either the bytes are set and the refusal is empty, or the bytes are absent and the refusal
  // holds the message.
  std::optional<std::string> bytes;
  std::string refusal;
};

// A file that cannot be read is an IoError, not a refusal.
RawFile read_raw_file(const fs::path& folder, const common::Json& entry) {
  fs::path path;
  try {
    // Both calls report a bad name or location by ValidationError; only that type becomes a
    // refusal here.
    path = path_in_archive(folder, entry_file_name(entry, "file", RAW_CHANGED));
  } catch (const common::ValidationError& refused) {
    return {std::nullopt, refused.what()};
  }
  if (!is_existing_regular_file(path)) return {std::nullopt, std::string(RAW_MISSING)};
  // An archived response is at most MAX_BODY bytes: a larger file was
  // changed, and is not read into memory.
  std::error_code error;
  const auto size = fs::file_size(path, error);
  // A failed size query refuses nothing: the read goes ahead and the hash decides. A file of
  // exactly MAX_BODY bytes is still read.
  if (!error && size > MAX_BODY) return {std::nullopt, std::string(RAW_CHANGED)};
  std::string raw = common::read_file(path);
  if (!raw_unchanged(raw, entry)) return {std::nullopt, std::string(RAW_CHANGED)};
  return {std::move(raw), {}};
}

}  // namespace

std::string entry_file_name(const common::Json& entry, const char* key, std::string_view message) {
  const auto found = entry.find(key);
  if (found == entry.end() || !found->is_string()) refuse(message);
  std::string name = found->get<std::string>();
  if (name.find('\0') != std::string::npos) refuse(message);
  return name;
}

fs::path path_in_archive(const fs::path& folder, const std::string& name) {
  std::error_code error;
  // The folder is resolved as well, because it may itself be reached through a link and would then
  // differ from the parent of the resolved file.
  const fs::path resolved_folder = fs::weakly_canonical(folder, error);
  if (error) refuse(CHECK_PATH);
  const fs::path resolved = fs::weakly_canonical(folder / platform::path_from_utf8(name), error);
  // Comparing the parent refuses "../x.json" and "sub/x.json" alike, and also a link in the folder
  // whose target lies elsewhere.
  if (error || !platform::same_path(resolved.parent_path(), resolved_folder)) refuse(CHECK_PATH);
  return resolved;
}

void prove_unchanged(std::string_view raw, const common::Json& entry) {
  if (!raw_unchanged(raw, entry)) refuse(RAW_CHANGED);
}

std::string proven_raw_file(const fs::path& folder, const common::Json& entry) {
  RawFile raw = read_raw_file(folder, entry);
  if (!raw.bytes) refuse(raw.refusal);
  return std::move(*raw.bytes);
}

std::optional<std::string> intact_raw_file(const fs::path& folder, const common::Json& entry) {
  return read_raw_file(folder, entry).bytes;
}

}  // namespace replay_collector
