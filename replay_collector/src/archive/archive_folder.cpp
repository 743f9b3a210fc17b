/*
 * Turns a folder path written by the user into an absolute one and lists the subfolders found
 * there as JSON. list_directories checks the value, resolves it, reads and sorts the whole folder,
 * and only then picks the entries to show. Unusable input ends in a ValidationError, a folder that
 * cannot be read in an IoError.
 */
#include "archive/archive_folder.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "archive/archive_index.h"
#include "common/errors.h"
#include "common/system_error_text.h"
#include "common/unicode.h"
#include "common/utf8.h"
#include "platform/home_folder.h"
#include "platform/utf8_path.h"

namespace replay_collector {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view ENTER_PATH = "폴더 경로를 입력하세요.";
constexpr std::string_view NOT_A_FOLDER =
    "존재하는 폴더 경로를 입력하세요. 새 폴더는 저장 경로 칸에서 만들 수 있습니다.";

// A first component "~" or "~user" replaced by that home folder; left as
// written when the system cannot tell it.
fs::path expand_home(const fs::path& path) {
  // An empty path has no first component, so begin() must not be dereferenced.
  if (path.empty()) return path;
  auto element = path.begin();
  const std::string first = platform::path_to_utf8(*element);
  if (first.empty() || first[0] != '~') return path;
  // The name after the tilde is passed on: "" for "~", "user" for "~user".
  const auto home = platform::home_folder(std::string_view(first).substr(1));
  if (!home) return path;
  fs::path expanded = *home;
  // The first component is skipped and the rest appended, so "~/a/b" becomes a/b below the home
  // folder.
  for (++element; element != path.end(); ++element) expanded /= *element;
  return expanded;
}

std::string display_text(const fs::path& path) {
  // Names that are not UTF-8 (possible outside Windows) still make a valid reply.
  return common::sanitize_utf8(platform::path_to_utf8(path));
}

// Holds the folded name beside the shown one, so that sorting does not fold names again at each
// comparison.
struct ListedEntry {
  std::string folded;
  std::string name;
  fs::directory_entry entry;
};

std::vector<ListedEntry> read_sorted(const fs::path& folder) {
  std::vector<ListedEntry> listed;
  std::error_code error;
  // The loop also ends when opening or advancing fails, so the error is tested afterwards to tell
  // a failed listing from a complete one.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = display_text(it->path().filename());
    std::string folded = common::unicode_casefold(name);
    listed.push_back({std::move(folded), std::move(name), *it});
  }
  if (error) {
    throw common::IoError("폴더 목록을 읽지 못했습니다: " + display_text(folder) + " (" +
                          common::error_text(error) + ")");
  }
  // Names that fold alike, such as "Abc" and "abc", stay in the order the system gave them.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const ListedEntry& a, const ListedEntry& b) { return a.folded < b.folded; });
  return listed;
}

}  // namespace

bool is_nonblank_text(const common::Json& value) {
  return value.is_string() && !common::strip_unicode_space(value.get<std::string>()).empty();
}

fs::path resolve_folder_path(std::string_view value) {
  // The system would read the path only up to a NUL and act on another folder.
  if (value.find('\0') != std::string_view::npos) {
    throw common::IoError("폴더 경로에 쓸 수 없는 문자가 있습니다.");
  }
  // The home folder goes in first; otherwise "~" would be taken as a folder name below the working
  // folder.
  return absolute_folder(expand_home(platform::path_from_utf8(value)));
}

common::Json list_directories(const common::Json& value) {
  if (!is_nonblank_text(value)) throw common::ValidationError(std::string(ENTER_PATH));
  const fs::path folder = resolve_folder_path(value.get<std::string>());
  std::error_code error;
  if (!fs::is_directory(folder, error)) throw common::ValidationError(std::string(NOT_A_FOLDER));

  common::Json folders = common::Json::array();
  // Everything is sorted before the limit applies, so a large folder shows its first 300
  // subfolders by name. Files and dot names do not count towards the limit.
  for (const ListedEntry& listed : read_sorted(folder)) {
    if (folders.size() == MAX_LISTED_FOLDERS) break;
    if (listed.name.starts_with('.')) continue;
    // Follows links; an entry that cannot be inspected is passed over.
    if (!listed.entry.is_directory(error) || error) continue;
    folders.push_back({{"name", listed.name}, {"path", display_text(listed.entry.path())}});
  }
  // For a root folder parent_path() returns the root itself, so "parent" then equals "path".
  return {{"path", display_text(folder)},
          {"parent", display_text(folder.parent_path())},
          {"folders", std::move(folders)}};
}

}  // namespace replay_collector
