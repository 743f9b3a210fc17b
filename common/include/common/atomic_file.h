#pragma once
// Files on disk. Atomic replacement of a file: the content goes to a sibling
// temporary file which is renamed over the target on commit(). A reader sees
// the old or the new file whole, also after a power cut: the temporary file is
// created anew (whatever was at its name, a link included, is removed, never
// followed), flushed to the disk before the rename, and the rename is made
// durable. If commit() is never reached the temporary file is removed.
#include <filesystem>
#include <string_view>

namespace common {

class AtomicFile {
 public:
  AtomicFile(std::filesystem::path target, std::filesystem::path temp);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // Writes the whole content to a new temporary file and renames it over the
  // target. Fails with IoError; the target is then unchanged.
  void commit(std::string_view content);

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  bool committed_ = false;
};

// Same as AtomicFile(target, temp).commit(content).
void atomic_write(const std::filesystem::path& target, const std::filesystem::path& temp,
                  std::string_view content);

// Reads a whole file as bytes; fails with IoError.
std::string read_file(const std::filesystem::path& path);

// Creates the folder with its missing parents; an existing folder is fine.
// Fails with IoError, also when something else than a folder is in its place.
void create_folder(const std::filesystem::path& folder);

}  // namespace common
