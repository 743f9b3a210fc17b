#pragma once
// Files on disk. Atomic replacement of a file: the content goes to a sibling
// temporary file which is renamed over the target on commit(). A reader sees
// the old or the new file whole, also after a power cut: the temporary file is
// created anew (whatever was at its name, a link included, is removed, never
// followed), flushed to the disk before the rename, and the rename is made
// durable. If commit() is never reached the temporary file is removed.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace common {

namespace durable {
class NewFile;
}

class AtomicFile {
 public:
  AtomicFile(std::filesystem::path target, std::filesystem::path temp);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // Writes the whole content to a new temporary file and renames it over the
  // target. Fails with IoError; the target is then unchanged.
  void commit(std::string_view content);

  // The content in parts, for a file too large to be put together in memory
  // first: the first part creates the temporary file, commit() renames it
  // over the target once every part is written. Fail with IoError; the
  // target is then unchanged.
  void write(std::string_view part);
  void commit();

 private:
  void flush();

  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::unique_ptr<durable::NewFile> file_;
  std::string pending_;  // small parts, written together
  bool committed_ = false;
};

// Takes the parts of a file's content, in order.
using PartSink = std::function<void(std::string_view part)>;
// Hands a file's content out in parts.
using FileParts = std::function<void(const PartSink& put)>;

// Same as AtomicFile(target, temp) with every part of `parts` written, then
// committed.
void atomic_write_parts(const std::filesystem::path& target, const std::filesystem::path& temp,
                        const FileParts& parts);

// Same as AtomicFile(target, temp).commit(content).
void atomic_write(const std::filesystem::path& target, const std::filesystem::path& temp,
                  std::string_view content);

// Reads a whole file as bytes; fails with IoError.
std::string read_file(const std::filesystem::path& path);

// Creates the folder with its missing parents; an existing folder is fine.
// Fails with IoError, also when something else than a folder is in its place.
void create_folder(const std::filesystem::path& folder);

}  // namespace common
