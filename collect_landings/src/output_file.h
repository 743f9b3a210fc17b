#pragma once
// The tool writes its files directly, without a temporary file: a failed run
// leaves the files it had already written and touches no later one.
#include <filesystem>
#include <string_view>

namespace collect_landings {

// Creates or replaces the file; fails with common::IoError naming the path.
void write_output_file(const std::filesystem::path& path, std::string_view content);

}  // namespace collect_landings
