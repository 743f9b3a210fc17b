#include "archive/archive_index.h"

#include <stdexcept>

#include "archive/regular_file.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "platform/utf8_path.h"

namespace replay_collector {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view DAMAGED_INDEX =
    "기존 보관 목록을 읽지 못했습니다. 원본을 보존한 뒤 관리자에게 문의하세요.";

}  // namespace

fs::path absolute_folder(const fs::path& folder) {
  try {
    fs::path path = folder.empty() ? fs::current_path() : fs::absolute(folder);
    path = fs::weakly_canonical(path);
    // "a/b/" and "a/b" name the same folder; keep the form without the separator.
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
  } catch (const fs::filesystem_error& error) {
    throw common::IoError(error.what());
  }
}

common::Json load_archive_index(const fs::path& folder) {
  const fs::path file = folder / platform::path_from_utf8(INDEX_FILE);
  if (!is_existing_regular_file(file)) return common::Json::object();

  const common::Json document = common::parse_json(common::read_file(file));
  if (!document.is_object() || !document.contains("matches")) {
    throw std::runtime_error("archive index has no \"matches\" object at its top level");
  }
  const common::Json& matches = document["matches"];
  if (!matches.is_object()) throw common::ValidationError(std::string(DAMAGED_INDEX));
  return matches;
}

}  // namespace replay_collector
