#pragma once
// Which archive folder start-up opens: --output, else the settings file's
// "output", else the default folder in the program folder.
#include <filesystem>
#include <optional>
#include <string>

namespace replay_collector {

// The settings file is read only when no --output is given and it is a
// regular file (UTF-8 JSON without a byte-order mark, an object with a text
// "output"). Fails with IoError when it cannot be read, ValidationError when
// it is malformed. The folder is neither made absolute nor created here.
std::filesystem::path choose_archive_folder(const std::optional<std::string>& output_option,
                                            const std::filesystem::path& settings_path,
                                            const std::filesystem::path& home);

}  // namespace replay_collector
