#pragma once
// A private scratch folder per test, removed when the test passes and kept
// (its path printed) when it fails.
#include <filesystem>

namespace test_support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Whether this system lets the test make symbolic links in `folder`: Windows
// refuses them to accounts without the privilege, and so does Wine.
bool symbolic_links_allowed(const std::filesystem::path& folder);

// Writes bytes to a file, creating parent folders.
void write_bytes(const std::filesystem::path& path, const std::string& bytes);
std::string read_bytes(const std::filesystem::path& path);

}  // namespace test_support
