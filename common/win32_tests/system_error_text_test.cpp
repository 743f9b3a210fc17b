/*
 * Checks the way from a Windows error code to text a user can read. formatted_message fetches a
 * text as UTF-8 and drops its line end, system_error_text picks the source or falls back to naming
 * the code, and the file failure functions put a Korean cause before that text and the path after
 * it. Expected values are mostly built from system_error_text itself, because the system's wording
 * depends on its language.
 */
#include <windows.h>
// winhttp.h needs the declarations of windows.h first.
#include <gtest/gtest.h>
#include <winhttp.h>

#include "common/system_error_text.h"
#include "common/utf8.h"
#include "file_failure_win32.h"
#include "system_message_win32.h"

namespace common {
namespace {

// The text is handed in as the format string, so the conversion is tested on a system of any
// language.
TEST(SystemErrorText, KoreanUtf16TextArrivesAsUtf8WithoutTheLineEnd) {
  // What a Korean Windows' table holds for ERROR_SHARING_VIOLATION, in UTF-16.
  const wchar_t* korean =
      L"\uB2E4\uB978 \uD504\uB85C\uC138\uC2A4\uAC00 \uD30C\uC77C\uC744 "
      L"\uC0AC\uC6A9 \uC911\uC785\uB2C8\uB2E4.\r\n";
  EXPECT_EQ(formatted_message(FORMAT_MESSAGE_FROM_STRING, korean, 0),
            "다른 프로세스가 파일을 사용 중입니다.");
  EXPECT_EQ(formatted_message(FORMAT_MESSAGE_FROM_STRING, L"\r\n", 0), "");
}

TEST(SystemErrorText, SystemTextsAreUtf8WithoutALineEnd) {
  for (const DWORD code : {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_SHARING_VIOLATION},
                           DWORD{WSAEADDRINUSE}, DWORD{0xDEADBEEF}}) {
    const std::string message = system_error_text(static_cast<int>(code));
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(is_valid_utf8(message)) << message;
    EXPECT_NE(message.back(), '\n');
  }
  // No text exists for this code, so it is named instead. The int is negative, yet the number is
  // printed unsigned: 0xDEADBEEF is 3735928559.
  EXPECT_EQ(system_error_text(static_cast<int>(0xDEADBEEF)), "Windows error 3735928559");
  const std::error_code denied(ERROR_ACCESS_DENIED, std::system_category());
  EXPECT_EQ(error_text(denied), system_error_text(ERROR_ACCESS_DENIED));
  // An error of another category keeps its own message, since its value is not a Windows code.
  const auto generic = std::make_error_code(std::errc::no_such_file_or_directory);
  EXPECT_EQ(error_text(generic), generic.message());
}

TEST(SystemErrorText, WinHttpCodesAreDescribedByWinHttp) {
  // Loaded, as in the program that uses it. Windows' module has the texts;
  // Wine's has none, and the code is then named.
  const HMODULE winhttp = LoadLibraryW(L"winhttp.dll");
  ASSERT_NE(winhttp, nullptr);
  const std::string own =
      formatted_message(FORMAT_MESSAGE_FROM_HMODULE, winhttp, ERROR_WINHTTP_SECURE_FAILURE);
  const std::string text = system_error_text(ERROR_WINHTTP_SECURE_FAILURE);
  // Freed only after both lookups, which need the module loaded to find its texts.
  FreeLibrary(winhttp);
  EXPECT_EQ(text, own.empty() ? "Windows error 12175" : own);
  EXPECT_TRUE(is_valid_utf8(text)) << text;
}

TEST(FileFailureText, KoreanCauseThenTheSystemsTextThenThePath) {
  const std::string system = system_error_text(ERROR_SHARING_VIOLATION);
  EXPECT_EQ(durable::file_failure_text(ERROR_SHARING_VIOLATION),
            "다른 프로그램(백신, 검색 색인, 동기화 등)이 파일을 사용 중입니다 (" + system + ")");
  // A code without a Korean cause of its own gives the system's text alone, with no parentheses.
  EXPECT_EQ(durable::file_failure_text(ERROR_INVALID_FUNCTION),
            system_error_text(ERROR_INVALID_FUNCTION));
  const std::filesystem::path path(u8"C:\\앱\\.collector-settings.json.tmp");
  EXPECT_EQ(durable::file_failure_message("임시 파일을 만들지 못했습니다.", ERROR_DISK_FULL, path),
            "임시 파일을 만들지 못했습니다. 디스크 공간이 부족합니다 (" +
                system_error_text(ERROR_DISK_FULL) +
                ") 경로: C:\\앱\\.collector-settings.json.tmp");
  // Only the start is compared: rfind with position 0 finds the text there or not at all.
  EXPECT_EQ(durable::file_failure_message("파일을 교체하지 못했습니다: ", ERROR_ACCESS_DENIED, path)
                .rfind("파일을 교체하지 못했습니다: 쓰기 권한이 없거나", 0),
            0u);
}

}  // namespace
}  // namespace common
