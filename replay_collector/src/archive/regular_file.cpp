/*
 * Tells whether a path is a regular file, keeping a missing path apart from a failed look.
 */
#include "archive/regular_file.h"

#include <system_error>

#include "common/errors.h"

namespace replay_collector {

bool is_existing_regular_file(const std::filesystem::path& path) {
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(path, error);
  // These two codes mean a missing name or a parent that is no folder, so the answer is simply
  // false.
  if (error && error != std::errc::no_such_file_or_directory &&
      error != std::errc::not_a_directory) {
    throw common::IoError(std::filesystem::filesystem_error("cannot look at", path, error).what());
  }
  return regular;
}

}  // namespace replay_collector
