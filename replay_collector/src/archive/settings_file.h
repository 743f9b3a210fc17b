#pragma once
#include <filesystem>

namespace replay_collector {

// Writes {"version": 1, "output": archive folder} atomically; start-up reads
// "output" back. Fails with IoError; the old file is then unchanged.
void write_settings_file(const std::filesystem::path& settings_path,
                         const std::filesystem::path& output);

}  // namespace replay_collector
