/*
 * Checks the message built for a WinHTTP error code: a cause in Korean where there is one, then
 * the system's own text and the code. Each row gives the code, the certificate flags and the
 * expected words.
 */
#include "winhttp_failure_win32.h"

// winhttp.h needs the declarations of windows.h first.
#include <gtest/gtest.h>
#include <winhttp.h>

#include "common/system_error_text.h"
#include "common/utf8.h"

namespace platform {
namespace {

TEST(WinHttpFailureText, CauseInWordsThenTheSystemsTextAndTheCode) {
  struct Case {
    DWORD code;
    DWORD secure_flags;
    const char* words;  // nullptr: the system's text alone
  };
  // With two flags set, the wrong name is reported and the failed revocation check is not. A
  // secure failure without flags gets the general sentence.
  const Case cases[] = {
      {ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA,
       "서버 인증서를 신뢰할 수 없습니다(보안 프로그램이나 회사 프록시가 연결을 가로채는지 "
       "확인하세요)"},
      {ERROR_WINHTTP_SECURE_FAILURE,
       WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID | WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED,
       "서버 인증서의 이름이 접속한 주소와 다릅니다"},
      {ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID,
       "서버 인증서의 유효 기간이 아닙니다(컴퓨터의 날짜와 시간을 확인하세요)"},
      {ERROR_WINHTTP_SECURE_FAILURE, 0, "보안 연결(인증서)을 확인하지 못했습니다"},
      {ERROR_WINHTTP_SECURE_CERT_CN_INVALID, 0, "서버 인증서의 이름이 접속한 주소와 다릅니다"},
      {ERROR_WINHTTP_TIMEOUT, 0, "서버가 제한 시간 안에 응답하지 않았습니다"},
      {ERROR_WINHTTP_NAME_NOT_RESOLVED, 0, "서버 이름을 찾지 못했습니다(인터넷 연결을 확인하세요)"},
      {ERROR_WINHTTP_AUTODETECTION_FAILED, 0,
       "Windows의 프록시 설정을 따르지 못했습니다(인터넷 옵션의 프록시 설정을 확인하세요)"},
      {ERROR_WINHTTP_CONNECTION_ERROR, 0, "연결이 도중에 끊겼습니다"},
      {ERROR_WINHTTP_INTERNAL_ERROR, 0, nullptr},
  };
  for (const Case& c : cases) {
    // For a time-out the tail ends in "[WinHTTP 12002]".
    const std::string tail = common::system_error_text(static_cast<int>(c.code)) + " [WinHTTP " +
                             std::to_string(c.code) + "]";
    const std::string text = winhttp_failure_text(c.code, c.secure_flags);
    // Without words there is no leading colon either, just the tail.
    EXPECT_EQ(text, c.words ? std::string(c.words) + ": " + tail : tail) << c.code;
    EXPECT_TRUE(common::is_valid_utf8(text)) << text;
  }
}

}  // namespace
}  // namespace platform
