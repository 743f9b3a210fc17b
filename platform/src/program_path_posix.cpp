/*
 * Finds the running program's folder by reading the link /proc/self/exe, which Linux points at the
 * executable whatever the working directory.
 */
#include <system_error>

#include "common/errors.h"
#include "platform/program_path.h"

namespace platform {

std::filesystem::path executable_folder() {
  std::error_code ec;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw common::IoError("실행 파일의 위치를 알 수 없습니다: " + ec.message());
  return executable.parent_path();
}

}  // namespace platform
