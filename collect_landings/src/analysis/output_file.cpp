#include "analysis/output_file.h"

#include <system_error>
#include <utility>

#include "common/errors.h"
#include "platform/utf8_path.h"

namespace collect_landings {

namespace fs = std::filesystem;

OutputFile::OutputFile(fs::path path) : path_(std::move(path)), temp_(path_) {
  temp_ += ".tmp";
  // Whatever is at the temporary name goes first: a link there is removed,
  // not followed.
  std::error_code ignored;
  fs::remove(temp_, ignored);
  out_.open(temp_, std::ios::binary | std::ios::trunc);
  created_ = out_.is_open();
}

OutputFile::~OutputFile() {
  if (committed_ || !created_) return;
  out_.close();
  std::error_code ignored;
  fs::remove(temp_, ignored);
}

void OutputFile::write(std::string_view piece) {
  out_.write(piece.data(), static_cast<std::streamsize>(piece.size()));
}

void OutputFile::commit() {
  const std::string path = platform::path_to_utf8(path_);
  if (!created_) throw common::IoError("파일을 만들지 못했습니다: " + path);
  out_.close();
  if (out_.fail())
    throw common::IoError("파일을 쓰지 못했습니다. 디스크 공간을 확인하세요: " + path);
  // Renamed over the old file at once, without waiting for the disk: these
  // are the tool's results, made again by running it again.
  std::error_code error;
  fs::rename(temp_, path_, error);
  if (error) throw common::IoError("파일을 만들지 못했습니다: " + path);
  committed_ = true;
}

void write_output_file(const fs::path& path, std::string_view content) {
  OutputFile file(path);
  file.write(content);
  file.commit();
}

}  // namespace collect_landings
