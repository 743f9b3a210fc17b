/*
 * Builds the user's message for a failed Windows file call. The error code is matched to a cause
 * in Korean where one is listed, the system's text is added, and the path follows.
 */
#include "file_failure_win32.h"

#include "common/system_error_text.h"
#include "common/utf8.h"

namespace common::durable {
namespace {

const char* cause_words(DWORD code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
      return "쓰기 권한이 없거나 다른 프로그램이 파일을 사용 중입니다";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "다른 프로그램(백신, 검색 색인, 동기화 등)이 파일을 사용 중입니다";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "디스크 공간이 부족합니다";
    case ERROR_WRITE_PROTECT:
      return "쓰기가 금지된 디스크입니다";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "폴더를 찾을 수 없습니다";
    case ERROR_FILENAME_EXCED_RANGE:
      return "경로가 너무 깁니다";
    case ERROR_INVALID_NAME:
      return "경로에 쓸 수 없는 이름이 있습니다";
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
      return "드라이브나 공유 폴더에 연결할 수 없습니다";
    default:
      // Null tells file_failure_text() to use the system text alone, without brackets.
      return nullptr;
  }
}

}  // namespace

std::string file_failure_text(DWORD code) {
  const std::string system = system_error_text(static_cast<int>(code));
  const char* words = cause_words(code);
  return words ? std::string(words) + " (" + system + ")" : system;
}

std::string file_failure_message(const char* fixed, DWORD code, const std::filesystem::path& path) {
  std::string message(fixed);
  // `fixed` must not be empty, as back() needs a character. A text that already ends in a space,
  // such as REPLACE_FAILED, gets no second one.
  if (message.back() != ' ') message += ' ';
  // The path's own UTF-8 form (char8_t), whatever the system's code page.
  const std::u8string where = path.u8string();
  message += file_failure_text(code) + " 경로: " + std::string(where.begin(), where.end());
  // Applied last, so it covers the system text and the path as well.
  return sanitize_utf8(message);
}

}  // namespace common::durable
