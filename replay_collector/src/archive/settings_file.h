#pragma once
// The settings file in the program folder: which archive folder start-up
// opens, and the remembered choice of the page.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace replay_collector {

inline constexpr std::string_view SETTINGS_FILE = ".collector-settings.json";
inline constexpr std::string_view DEFAULT_ARCHIVE_FOLDER = "리플레이_보관";

// --output, else the settings file's "output", else the default folder in
// the program folder. The settings file is read only when no --output is
// given and it is a regular file (UTF-8 JSON without a byte-order mark, an
// object with a text "output"). Fails with IoError when it cannot be read,
// ValidationError when it is malformed. The folder is neither made absolute
// nor created here.
std::filesystem::path choose_archive_folder(const std::optional<std::string>& output_option,
                                            const std::filesystem::path& settings_path,
                                            const std::filesystem::path& home);

// Writes {"version": 1, "output": archive folder} atomically. Fails with
// IoError; the old file is then unchanged.
void write_settings_file(const std::filesystem::path& settings_path,
                         const std::filesystem::path& output);

}  // namespace replay_collector
