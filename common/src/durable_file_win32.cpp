#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "common/errors.h"
#include "durable_file.h"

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

}  // namespace

void write_new(const fs::path& temp, std::string_view content) {
  // A leftover of an earlier attempt, or a link placed there by someone
  // else: deleting a symbolic link deletes the link, not what it names.
  DeleteFileW(temp.c_str());
  // CREATE_NEW fails on any entry still there instead of opening it.
  const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw IoError(CREATE_FAILED);
  const bool written = write_all(file, content) && FlushFileBuffers(file);
  const bool closed = CloseHandle(file);
  if (!written || !closed) {
    DeleteFileW(temp.c_str());
    throw IoError(WRITE_FAILED);
  }
}

void replace(const fs::path& temp, const fs::path& target) {
  // Write-through: the call returns once the rename is on the disk.
  if (!MoveFileExW(temp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const std::error_code error(static_cast<int>(GetLastError()), std::system_category());
    throw IoError(REPLACE_FAILED + error.message());
  }
}

}  // namespace common::durable
