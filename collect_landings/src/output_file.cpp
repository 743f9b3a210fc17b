/*
 * Writes the content byte for byte, with no line end translation, replacing what the file held.
 */
#include "output_file.h"

#include <fstream>

#include "common/errors.h"
#include "platform/utf8_path.h"

namespace collect_landings {

void write_output_file(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw common::IoError("파일을 만들지 못했습니다: " + platform::path_to_utf8(path));
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing flushes the buffer, so the check must follow it to catch a late write error.
  out.close();
  if (out.fail()) {
    throw common::IoError("파일을 쓰지 못했습니다. 디스크 공간을 확인하세요: " +
                          platform::path_to_utf8(path));
  }
}

}  // namespace collect_landings
