/*
 * Supplies the page's files by name, either from a folder on disk or from data held in memory. In
 * both forms complete checks the whole PAGE_FILES list without reading any content.
 */
#include "replay_collector/page_files.h"

#include <algorithm>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "platform/utf8_path.h"

namespace replay_collector {

std::string FolderPageFiles::read(std::string_view name) const {
  return common::read_file(folder_ / platform::path_from_utf8(name));
}

bool FolderPageFiles::complete() const {
  return std::all_of(std::begin(PAGE_FILES), std::end(PAGE_FILES), [this](const PageFile& file) {
    // With an error code, a missing or inaccessible file counts as incomplete and does not throw.
    std::error_code ignored;
    return std::filesystem::is_regular_file(folder_ / platform::path_from_utf8(file.name), ignored);
  });
}

std::string EmbeddedPageFiles::read(std::string_view name) const {
  const auto file = files_.find(name);
  // An unknown name fails with an I/O error, not with an empty page.
  if (file == files_.end()) throw common::IoError("page file not embedded: " + std::string(name));
  return std::string(file->second);
}

bool EmbeddedPageFiles::complete() const {
  return std::all_of(std::begin(PAGE_FILES), std::end(PAGE_FILES),
                     [this](const PageFile& file) { return files_.count(file.name) > 0; });
}

}  // namespace replay_collector
