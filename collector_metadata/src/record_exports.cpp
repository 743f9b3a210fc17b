/*
 * Looks up an export by its route and reads its file.
 */
#include "collector_metadata/record_exports.h"

#include <stdexcept>
#include <system_error>

#include "common/atomic_file.h"
#include "common/errors.h"

namespace collector_metadata {

const RecordExport* find_record_export(std::string_view route) {
  for (const auto& candidate : RECORD_EXPORTS) {
    if (candidate.route == route) return &candidate;
  }
  return nullptr;
}

std::optional<std::string> read_record_export(const std::filesystem::path& file) {
  std::error_code error;
  // The error_code overload does not throw, so a missing file or a folder gives nullopt; only a
  // failed read of a regular file throws.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  try {
    return common::read_file(file);
  } catch (const common::IoError& e) {
    throw std::runtime_error(e.what());
  }
}

}  // namespace collector_metadata
