#pragma once
// One upload request to the paired site: HTTPS POST of one export, no
// redirect ever followed, the reply read up to MAX_REPLY_BYTES.
#include <chrono>
#include <cstddef>
#include <string_view>

#include "collector_uploader/auto_uploader.h"
#include "common/json.h"
#include "common/version.h"
#include "platform/data_protection.h"
#include "platform/http_client.h"

namespace collector_uploader {

inline constexpr std::string_view UPLOAD_PATH = "/.netlify/functions/account?op=collector_upload";
inline constexpr std::string_view UPLOAD_USER_AGENT =
    "Vantrel-Collector-AutoUpload/" COLLECTOR_VERSION;
inline constexpr std::chrono::seconds UPLOAD_TIMEOUT{60};
inline constexpr std::size_t MAX_REPLY_BYTES = 20000;

// Sends `body` (an object {matchId, fileText, title}) to the configuration's
// origin with the token read back from its "token_dpapi", and returns the
// parsed reply. A redirect fails with ValidationError, another status outside
// 200-299 with IoError; reading the token back, the network and the reply's
// JSON fail as they do.
common::Json send(platform::HttpClient& client, platform::DataProtection& protection,
                  const common::Json& config, const common::Json& body);

// The uploader's default sender: `send` over the system's HTTPS client and
// the current user's data protection.
Sender make_https_sender();

}  // namespace collector_uploader
