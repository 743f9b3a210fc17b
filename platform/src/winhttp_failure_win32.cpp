/*
 * Builds the user's text for a failed WinHTTP call out of the error code and the certificate flags
 * reported with it. The code first goes to cause_words, which passes certificate failures on to
 * certificate_words, so a fault reads the same whether a code or a flag names it. Both helpers
 * return a string literal, or null when they have no words for the case. The system's text and the
 * number follow in either case.
 */
#include "winhttp_failure_win32.h"

// winhttp.h needs the declarations of windows.h first.
#include <winhttp.h>

#include "common/system_error_text.h"

namespace platform {
namespace {

// What the certificate check found, most telling first.
const char* certificate_words(DWORD flags) {
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) return "서버 인증서가 폐기되었습니다";
  // Several flags can be set at once and the first match wins: with INVALID_CA and
  // CERT_DATE_INVALID both set, the user reads only about the untrusted issuer.
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) {
    return "서버 인증서를 신뢰할 수 없습니다(보안 프로그램이나 회사 프록시가 연결을 가로채는지 "
           "확인하세요)";
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) {
    return "서버 인증서의 이름이 접속한 주소와 다릅니다";
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) {
    return "서버 인증서의 유효 기간이 아닙니다(컴퓨터의 날짜와 시간을 확인하세요)";
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED) {
    return "서버 인증서의 폐기 여부를 확인하지 못했습니다";
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT) return "서버 인증서가 올바르지 않습니다";
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR) {
    return "보안 연결(TLS)을 맺지 못했습니다";
  }
  return nullptr;
}

const char* cause_words(DWORD code, DWORD secure_flags) {
  switch (code) {
    case ERROR_WINHTTP_SECURE_FAILURE:
      // This code only says that the secure connection failed; the flags tell why. With
      // secure_flags at 0 certificate_words returns null and the general sentence below is used.
      if (const char* words = certificate_words(secure_flags)) return words;
      return "보안 연결(인증서)을 확인하지 못했습니다";
    // From here to the channel error the code itself names the cause, so secure_flags is ignored
    // and the matching flag is passed to reuse its sentence.
    case ERROR_WINHTTP_SECURE_INVALID_CA:
      return certificate_words(WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA);
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
      return certificate_words(WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID);
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      return certificate_words(WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID);
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
      return certificate_words(WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED);
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
      return certificate_words(WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED);
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
      return certificate_words(WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT);
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return certificate_words(WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR);
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
      return "서버가 클라이언트 인증서를 요구합니다";
    case ERROR_WINHTTP_TIMEOUT:
    // A Winsock code rather than a WinHTTP one, given the same words.
    case WSAETIMEDOUT:
      return "서버가 제한 시간 안에 응답하지 않았습니다";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "서버 이름을 찾지 못했습니다(인터넷 연결을 확인하세요)";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "서버가 연결을 받지 않았습니다(인터넷 연결이나 방화벽을 확인하세요)";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "연결이 도중에 끊겼습니다";
    case ERROR_WINHTTP_AUTODETECTION_FAILED:
    case ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT:
    case ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT:
    case ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR:
      return "Windows의 프록시 설정을 따르지 못했습니다(인터넷 옵션의 프록시 설정을 확인하세요)";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "서버의 응답이 올바르지 않습니다";
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return "주소가 올바르지 않습니다";
    default:
      return nullptr;
  }
}

}  // namespace

std::string winhttp_failure_text(DWORD code, DWORD secure_flags) {
  std::string text;
  // For ERROR_WINHTTP_TIMEOUT (12002) the result is the Korean sentence, ": ", the system's text
  // and " [WinHTTP 12002]"; a code without words of its own starts at the system's text.
  if (const char* words = cause_words(code, secure_flags)) text = std::string(words) + ": ";
  return text + common::system_error_text(static_cast<int>(code)) + " [WinHTTP " +
         std::to_string(code) + "]";
}

}  // namespace platform
