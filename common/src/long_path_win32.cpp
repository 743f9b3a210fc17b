#include "long_path_win32.h"

#include <vector>

namespace common {
namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool is_drive_letter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Appends the components of `rest` to `out`, each after a "\", with "." left
// out and ".." taking back the component before it, but none of the first
// `fixed` (a UNC path's server and share).
void append_components(std::wstring_view rest, std::size_t fixed, std::wstring& out) {
  std::vector<std::wstring_view> kept;
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::wstring_view part = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (part.empty() || part == L".") continue;
    if (part == L"..") {
      if (kept.size() > fixed) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0 || out.back() != L'\\') out += L'\\';
    out.append(kept[i]);
  }
}

}  // namespace

std::wstring long_path_form(std::wstring_view path) {
  if (path.size() < LONG_PATH_FROM) return std::wstring(path);
  // \\?\..., \\.\... (devices) and \??\... already bypass the limit.
  if (path.size() >= 4 && is_separator(path[0]) && is_separator(path[1]) &&
      (path[2] == L'?' || path[2] == L'.') && is_separator(path[3])) {
    return std::wstring(path);
  }
  if (path.substr(0, 4) == L"\\??\\") return std::wstring(path);
  std::wstring out;
  if (is_drive_letter(path[0]) && path[1] == L':' && is_separator(path[2])) {
    out = L"\\\\?\\";
    out.append(path.substr(0, 2));
    out += L'\\';
    append_components(path.substr(3), 0, out);
  } else if (is_separator(path[0]) && is_separator(path[1])) {
    out = L"\\\\?\\UNC";
    append_components(path.substr(2), 2, out);
  } else {
    // Relative to the working folder or to a drive's current folder: only
    // the system knows what it names.
    return std::wstring(path);
  }
  return out;
}

}  // namespace common
