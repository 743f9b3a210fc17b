#pragma once
// The upload site's access token is kept only in protected form ("token_dpapi"
// of the device configuration): Base64 of the bytes that the current user's
// data protection made of the token's UTF-8 bytes.
#include <string>
#include <string_view>

#include "platform/data_protection.h"

namespace collector_uploader {

// The text for "token_dpapi". Offered to the pairing step; nothing in the
// collector calls it. Fails with ValidationError where the system has no
// user-bound protection, with IoError when the system refuses.
std::string protect_token(std::string_view token,
                          platform::DataProtection& protection = platform::user_data_protection());

// The plain token, for one request only. Base64 read leniently (ASCII
// characters outside the alphabet are skipped; non-ASCII text or missing
// padding is refused), then unprotected and checked as strict UTF-8.
// Fails with ValidationError or IoError; no message carries token material.
std::string read_token(std::string_view token_dpapi,
                       platform::DataProtection& protection = platform::user_data_protection());

}  // namespace collector_uploader
