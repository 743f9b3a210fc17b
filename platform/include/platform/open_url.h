#pragma once
// Opens a URL in the desktop's default browser without waiting for it.
#include <string>

namespace platform {

// Best effort: a system without a browser opener does nothing; never fails.
void open_url(const std::string& url);

}  // namespace platform
