#include "common/atomic_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "common/errors.h"
#include "common/system_error_text.h"
#include "common/utf8.h"
#include "durable_file.h"

namespace common {

namespace fs = std::filesystem;

namespace {

// Parts are gathered up to this size before they go to the disk: one system
// call for many small parts, and no more memory than this for a big file.
constexpr std::size_t WRITE_CHUNK = 1 << 16;

}  // namespace

AtomicFile::AtomicFile(fs::path target, fs::path temp)
    : target_(std::move(target)), temp_(std::move(temp)) {}

AtomicFile::~AtomicFile() {
  file_.reset();
  if (!committed_) {
    std::error_code ignored;
    fs::remove(temp_, ignored);
  }
}

void AtomicFile::commit(std::string_view content) {
  if (file_) {
    write(content);
    commit();
    return;
  }
  durable::write_new(temp_, content);
  durable::replace(temp_, target_);
  committed_ = true;
}

void AtomicFile::write(std::string_view part) {
  if (!file_) file_ = std::make_unique<durable::NewFile>(temp_);
  if (pending_.size() + part.size() <= WRITE_CHUNK) {
    pending_ += part;
    return;
  }
  flush();
  if (part.size() >= WRITE_CHUNK) {
    file_->write(part);
  } else {
    pending_ = part;
  }
}

void AtomicFile::flush() {
  file_->write(pending_);
  pending_.clear();
}

void AtomicFile::commit() {
  if (!file_) file_ = std::make_unique<durable::NewFile>(temp_);
  flush();
  file_->finish();
  file_.reset();
  // The buffer is not kept for the life of the object.
  std::string().swap(pending_);
  durable::replace(temp_, target_);
  committed_ = true;
}

void atomic_write(const fs::path& target, const fs::path& temp, std::string_view content) {
  AtomicFile(target, temp).commit(content);
}

void atomic_write_parts(const fs::path& target, const fs::path& temp, const FileParts& parts) {
  AtomicFile file(target, temp);
  parts([&file](std::string_view part) { file.write(part); });
  file.commit();
}

std::string read_file(const fs::path& path) {
  // An ifstream opens a folder on some systems and reads nothing from it.
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw IoError("파일 대신 폴더가 있습니다.");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError("파일을 읽지 못했습니다.");
  // Read at its size in one go where the size is known; a file that grows
  // meanwhile is read to its end all the same.
  std::string content;
  if (const auto size = fs::file_size(path, ec); !ec) {
    content.resize(size);
    in.read(content.data(), static_cast<std::streamsize>(size));
    content.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw IoError("파일을 읽지 못했습니다.");
    if (!in) return content;  // ended before its size: all there is
  }
  std::ostringstream rest;
  rest << in.rdbuf();
  if (in.bad()) throw IoError("파일을 읽지 못했습니다.");
  content += std::move(rest).str();
  return content;
}

void create_folder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (!error && fs::is_directory(folder, error)) return;
  // The path's own UTF-8 form (char8_t), whatever the system's code page.
  const std::u8string path = folder.u8string();
  std::string message = "폴더를 만들지 못했습니다: " + std::string(path.begin(), path.end());
  if (error) message += " (" + error_text(error) + ")";
  throw IoError(sanitize_utf8(message));
}

}  // namespace common
