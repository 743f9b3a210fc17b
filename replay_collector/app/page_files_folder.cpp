/*
 * Hands out the collector_ui folder's files; the first call fixes the folder.
 */
#include "bundled_page_files.h"

namespace replay_collector {

const PageFiles& bundled_page_files(const std::filesystem::path& home) {
  static const FolderPageFiles files(home / "collector_ui");
  return files;
}

}  // namespace replay_collector
