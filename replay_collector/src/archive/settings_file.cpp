/*
 * Chooses the archive folder at start-up and writes the settings file that a later start reads it
 * from. The option is tried first, then the settings file, then the default folder.
 */
#include "archive/settings_file.h"

#include "archive/archive_files.h"
#include "archive/regular_file.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/json.h"
#include "platform/utf8_path.h"

namespace replay_collector {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view BAD_SETTINGS = "설정 파일의 보관 폴더를 읽지 못했습니다.";

}  // namespace

fs::path choose_archive_folder(const std::optional<std::string>& output_option,
                               const fs::path& settings_path, const fs::path& home) {
  // Returns before the settings file is looked at, so a malformed one does not stop a start with
  // --output.
  if (output_option) return platform::path_from_utf8(*output_option);

  if (!is_existing_regular_file(settings_path)) {
    return home / platform::path_from_utf8(DEFAULT_ARCHIVE_FOLDER);
  }
  const common::Json settings = common::parse_json(common::read_file(settings_path));
  // The order matters: [] on a constant object requires the key to exist, so contains() has to
  // come first.
  if (!settings.is_object() || !settings.contains("output") || !settings["output"].is_string()) {
    throw common::ValidationError(std::string(BAD_SETTINGS));
  }
  const std::string output = settings["output"].get<std::string>();
  // A NUL cannot be part of a path on any system.
  if (output.find('\0') != std::string::npos) {
    throw common::ValidationError(std::string(BAD_SETTINGS));
  }
  return platform::path_from_utf8(output);
}

void write_settings_file(const fs::path& settings_path, const fs::path& output) {
  // Stores the path as UTF-8 text under "output", the form choose_archive_folder expects.
  atomic_json(settings_path, {{"version", 1}, {"output", platform::path_to_utf8(output)}});
}

}  // namespace replay_collector
