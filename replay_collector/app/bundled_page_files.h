#pragma once
// The page files this executable was built with: embedded at build time, or
// the collector_ui folder in the program folder. The build picks the source.
#include <filesystem>

#include "replay_collector/page_files.h"

namespace replay_collector {

const PageFiles& bundled_page_files(const std::filesystem::path& home);

}  // namespace replay_collector
