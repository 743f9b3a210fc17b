/*
 * Turns the access token into storable text and back: protect, then Base64 one way; Base64, then
 * unprotect the other. Both ways share one helper that reports a refusal by the system.
 */
#include "collector_uploader/token_protection.h"

#include "common/base64.h"
#include "common/errors.h"
#include "common/secret.h"
#include "common/utf8.h"

namespace collector_uploader {

namespace {

constexpr const char* PROTECTION_REFUSED = "업로드 연결을 현재 Windows 계정에서 열지 못했습니다.";
constexpr const char* PROTECTION_MISSING = "Windows 계정 보호가 필요합니다.";

std::string dpapi(std::string_view value, bool decrypt, platform::DataProtection& protection) {
  auto result = decrypt ? protection.unprotect(value) : protection.protect(value);
  if (!result) throw common::IoError(PROTECTION_REFUSED);
  return std::move(*result);
}

}  // namespace

std::string protect_token(std::string_view token, platform::DataProtection& protection) {
  // Asked first, so that a system without protection gives a ValidationError and not the IoError
  // of a refusal.
  if (!protection.available()) throw common::ValidationError(PROTECTION_MISSING);
  return common::base64_encode(dpapi(token, false, protection));
}

std::string read_token(std::string_view token_dpapi, platform::DataProtection& protection) {
  const std::string protected_bytes = common::base64_decode_lenient(token_dpapi);
  std::string token = dpapi(protected_bytes, true, protection);
  if (!common::is_valid_utf8(token)) {
    // The plain bytes are wiped before the throw, since freeing the string would not clear them.
    common::wipe(token);
    throw common::ValidationError("The upload token is not valid UTF-8");
  }
  return token;
}

}  // namespace collector_uploader
