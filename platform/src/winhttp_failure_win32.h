#pragma once
// A WinHTTP failure in words for the user: the cause in Korean (an untrusted
// certificate, a name that does not match, a time-out, the proxy), then the
// system's own text and the code.
#include <windows.h>

#include <string>

namespace platform {

// `secure_flags`: the WINHTTP_CALLBACK_STATUS_FLAG_* bits that the request's
// secure-failure notice reported, 0 when none came.
std::string winhttp_failure_text(DWORD code, DWORD secure_flags);

}  // namespace platform
