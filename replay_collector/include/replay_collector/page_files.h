#pragma once
// The files of the collector page: embedded in the executable, or read from a
// collector_ui folder beside it (a build for work on the page).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace replay_collector {

struct PageFile {
  std::string_view path;  // asked for with GET
  std::string_view name;  // in the page's folder
  std::string_view content_type;
};

// The page's files, from collector_ui/page_files.json (the build writes the
// initialisers).
inline constexpr PageFile PAGE_FILES[] = {
#include "replay_collector/page_file_list.inc"
};

class PageFiles {
 public:
  virtual ~PageFiles() = default;
  // The file's bytes, read anew at each call. Fails with common::IoError.
  virtual std::string read(std::string_view name) const = 0;
  // Whether all the page's files are present as regular files.
  virtual bool complete() const = 0;
  // Whether the files travel inside the executable.
  virtual bool frozen() const = 0;
};

class FolderPageFiles : public PageFiles {
 public:
  explicit FolderPageFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::string read(std::string_view name) const override;
  bool complete() const override;
  bool frozen() const override { return false; }

 private:
  std::filesystem::path folder_;
};

class EmbeddedPageFiles : public PageFiles {
 public:
  explicit EmbeddedPageFiles(std::map<std::string, std::string_view, std::less<>> files)
      : files_(std::move(files)) {}
  std::string read(std::string_view name) const override;
  bool complete() const override;
  bool frozen() const override { return true; }

 private:
  std::map<std::string, std::string_view, std::less<>> files_;
};

}  // namespace replay_collector
