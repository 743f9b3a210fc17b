#include <windows.h>

#include <algorithm>

#include "common/errors.h"
#include "durable_file.h"

namespace common::durable {

namespace {

namespace fs = std::filesystem;

HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool write_whole_part(HANDLE file, std::string_view part) {
  while (!part.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(part.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, part.data(), chunk, &written, nullptr) || written == 0) return false;
    part.remove_prefix(written);
  }
  return true;
}

}  // namespace

NewFile::NewFile(const fs::path& temp) : temp_(temp) {
  // A leftover of an earlier attempt, or a link placed there by someone
  // else: deleting a symbolic link deletes the link, not what it names.
  DeleteFileW(temp.c_str());
  // CREATE_NEW fails on any entry still there instead of opening it.
  const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw IoError(CREATE_FAILED);
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

NewFile::~NewFile() {
  if (!open_) return;
  CloseHandle(handle_of(handle_));
  DeleteFileW(temp_.c_str());
}

void NewFile::fail() {
  open_ = false;
  CloseHandle(handle_of(handle_));
  DeleteFileW(temp_.c_str());
  throw IoError(WRITE_FAILED);
}

void NewFile::write(std::string_view part) {
  if (!write_whole_part(handle_of(handle_), part)) fail();
}

void NewFile::finish() {
  if (!FlushFileBuffers(handle_of(handle_))) fail();
  open_ = false;
  if (!CloseHandle(handle_of(handle_))) {
    DeleteFileW(temp_.c_str());
    throw IoError(WRITE_FAILED);
  }
}

}  // namespace common::durable
