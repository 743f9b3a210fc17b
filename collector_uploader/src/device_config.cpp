#include "device_config.h"

#include "common/errors.h"
#include "common/url_split.h"

namespace collector_uploader {
namespace {

constexpr const char* ORIGIN_REFUSED = "자동 업로드는 정확한 HTTPS 서버 주소로만 연결합니다.";

// The origin goes verbatim into the request address and the Origin header:
// white space and control characters (a line break would smuggle in a
// header) are refused, and so is a "?" or "#" even with nothing after it,
// since it would still bend the upload address.
bool has_verbatim_hazard(std::string_view origin) {
  for (const char ch : origin) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F || c == '?' || c == '#') return true;
  }
  return false;
}

}  // namespace

void check_origin(std::string_view origin) {
  if (has_verbatim_hazard(origin)) throw common::ValidationError(ORIGIN_REFUSED);
  common::SplitUrl parts;
  try {
    parts = common::split_url(origin);
  } catch (const common::ValidationError&) {
    throw common::ValidationError(ORIGIN_REFUSED);
  }
  const bool exact = parts.scheme == "https" && !parts.username() && !parts.password() &&
                     parts.path.empty() && parts.query.empty() && parts.fragment.empty();
  if (!exact) throw common::ValidationError(ORIGIN_REFUSED);
}

}  // namespace collector_uploader
