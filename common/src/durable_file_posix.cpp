#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "common/errors.h"
#include "durable_file.h"

namespace common::durable {

namespace {

namespace fs = std::filesystem;

// A large file's writeback starts every so many bytes written, so that the
// disk works while the rest is still being written and finish() waits for
// the last part only.
constexpr std::uint64_t WRITEBACK_STEP = 8 << 20;

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A folder's entries reach the disk with an fsync of the folder itself. Some
// file systems cannot sync a folder; the rename has happened all the same.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

NewFile::NewFile(const fs::path& temp) : temp_(temp) {
  // A leftover of an earlier attempt, or a link placed there by someone else.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) throw IoError(CREATE_FAILED);
  handle_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (handle_ < 0) throw IoError(CREATE_FAILED);
}

NewFile::~NewFile() {
  if (!open_) return;
  ::close(static_cast<int>(handle_));
  ::unlink(temp_.c_str());
}

void NewFile::fail() {
  open_ = false;
  ::close(static_cast<int>(handle_));
  ::unlink(temp_.c_str());
  throw IoError(WRITE_FAILED);
}

void NewFile::write(std::string_view part) {
  const int fd = static_cast<int>(handle_);
  if (!write_all(fd, part)) fail();
  written_ += part.size();
#if defined(__linux__)
  if (written_ - writeback_from_ >= WRITEBACK_STEP) {
    // A hint: where it fails, finish()'s fsync writes all the same.
    ::sync_file_range(fd, static_cast<off_t>(writeback_from_),
                      static_cast<off_t>(written_ - writeback_from_), SYNC_FILE_RANGE_WRITE);
    writeback_from_ = written_;
  }
#endif
}

void NewFile::finish() {
  const int fd = static_cast<int>(handle_);
  if (::fsync(fd) != 0) fail();
  open_ = false;
  if (::close(fd) != 0) {
    ::unlink(temp_.c_str());
    throw IoError(WRITE_FAILED);
  }
}

void write_new(const fs::path& temp, std::string_view content) {
  NewFile file(temp);
  file.write(content);
  file.finish();
}

void replace(const fs::path& temp, const fs::path& target) {
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const std::error_code error(errno, std::generic_category());
    throw IoError(REPLACE_FAILED + error.message());
  }
  sync_folder(target.parent_path());
}

}  // namespace common::durable
