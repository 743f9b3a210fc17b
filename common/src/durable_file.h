#pragma once
// The system calls behind AtomicFile, one implementation per system, so that
// a replaced file survives a power cut: its content reaches the disk before
// the rename, and the rename itself is made durable.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace common::durable {

// The failures, as IoError messages.
inline constexpr const char* CREATE_FAILED = "임시 파일을 만들지 못했습니다.";
inline constexpr const char* WRITE_FAILED = "파일을 쓰지 못했습니다. 디스크 공간을 확인하세요.";
inline constexpr const char* REPLACE_FAILED = "파일을 교체하지 못했습니다: ";

// Removes whatever entry is at `temp` (a link is removed, never followed),
// creates the file anew and exclusively, writes `content` and flushes it to
// the disk. Fails with IoError; a file it created is then removed.
void write_new(const std::filesystem::path& temp, std::string_view content);

// The same file written in parts, for a content too large to be put together
// in memory first: created as write_new creates it, each part written as it
// comes, flushed to the disk by finish(). Destroyed unfinished, the file is
// closed and removed.
class NewFile {
 public:
  // Fails with IoError (CREATE_FAILED).
  explicit NewFile(const std::filesystem::path& temp);
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  // Fail with IoError (WRITE_FAILED); the file is then closed and removed.
  void write(std::string_view part);
  void finish();

 private:
  void fail();

  std::filesystem::path temp_;
  std::intptr_t handle_;  // the system's descriptor or handle of the open file
  bool open_ = true;
  std::uint64_t written_ = 0;         // bytes written so far
  std::uint64_t writeback_from_ = 0;  // where the disk's writing was last asked to start
};

// Renames `temp` over `target` and makes the rename durable. Fails with
// IoError; the target is then unchanged.
void replace(const std::filesystem::path& temp, const std::filesystem::path& target);

}  // namespace common::durable
