#pragma once
// Reading of the device configuration that the pairing step leaves behind.
#include <string_view>

#include "common/json.h"

namespace collector_uploader {

// The upload site's origin must be exactly "https://host[:port]": scheme https
// in any letter case, no user name or password, nothing after the host and
// port. Fails with ValidationError.
void check_origin(std::string_view origin);

}  // namespace collector_uploader
