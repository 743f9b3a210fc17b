#include <windows.h>

#include <algorithm>
#include <string>

#include "common/errors.h"
#include "durable_file.h"
#include "file_failure_win32.h"
#include "held_file_win32.h"
#include "long_path_win32.h"

namespace common::durable {

namespace {

namespace fs = std::filesystem;

bool write_all(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, content.data(), chunk, &written, nullptr) || written == 0) return false;
    content.remove_prefix(written);
  }
  return true;
}

void sleep_ms(DWORD milliseconds) { Sleep(milliseconds); }

bool is_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void write_new(const fs::path& temp, std::string_view content) {
  const std::wstring name = long_path_form(temp.native());
  HANDLE file = INVALID_HANDLE_VALUE;
  const DWORD created = retry_while_held(
      [&] {
        // A leftover of an earlier attempt, or a link placed there by someone
        // else: deleting a symbolic link deletes the link, not what it names.
        // A leftover that a scanner still holds is waited for.
        const DWORD deleted = DeleteFileW(name.c_str()) ? ERROR_SUCCESS : GetLastError();
        // CREATE_NEW fails on any entry still there instead of opening it.
        file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file != INVALID_HANDLE_VALUE) return DWORD{ERROR_SUCCESS};
        const DWORD error = GetLastError();
        // A folder in the way is no hold: it stays.
        if (is_folder(name)) return DWORD{ERROR_ALREADY_EXISTS};
        if (error == ERROR_FILE_EXISTS && is_held_file_error(deleted)) return deleted;
        return error;
      },
      sleep_ms);
  if (created != ERROR_SUCCESS) throw IoError(file_failure_message(CREATE_FAILED, created, temp));
  const bool written = write_all(file, content) && FlushFileBuffers(file);
  const DWORD write_error = written ? ERROR_SUCCESS : GetLastError();
  const bool closed = CloseHandle(file);
  if (!written || !closed) {
    const DWORD error = written ? GetLastError() : write_error;
    DeleteFileW(name.c_str());
    throw IoError(file_failure_message(WRITE_FAILED, error, temp));
  }
}

void replace(const fs::path& temp, const fs::path& target) {
  const std::wstring from = long_path_form(temp.native());
  const std::wstring to = long_path_form(target.native());
  const DWORD result = retry_while_held(
      [&] {
        // Write-through: the call returns once the rename is on the disk.
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
          return DWORD{ERROR_SUCCESS};
        }
        const DWORD error = GetLastError();
        // A folder in the way is no hold: it stays.
        return is_folder(to) ? DWORD{ERROR_ALREADY_EXISTS} : error;
      },
      sleep_ms);
  if (result != ERROR_SUCCESS) throw IoError(file_failure_message(REPLACE_FAILED, result, target));
}

}  // namespace common::durable
