#pragma once
// The tool's output files. Each is written to a temporary file beside it
// that replaces it once whole: a failed run leaves the files it had already
// written, touches no later one, and leaves no file half written.
#include <filesystem>
#include <fstream>
#include <string_view>

namespace collect_landings {

class OutputFile {
 public:
  explicit OutputFile(std::filesystem::path path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless committed.
  ~OutputFile();

  // Appends a piece. A failure to create or write the file is kept for
  // commit(), so that the caller can report an earlier one first.
  void write(std::string_view piece);

  // Creates or replaces the file with what was written; fails with
  // common::IoError naming the path.
  void commit();

 private:
  std::filesystem::path path_;
  std::filesystem::path temp_;
  std::ofstream out_;
  bool created_ = false;
  bool committed_ = false;
};

// An output file written whole at once.
void write_output_file(const std::filesystem::path& path, std::string_view content);

}  // namespace collect_landings
