#pragma once
// Opens a URL in the desktop's default browser without waiting for it.
#include <string>

namespace platform {

// Best effort, never fails: false when no browser could be asked to open it
// (no desktop, no opener), so that the caller can tell the user where to go.
bool open_url(const std::string& url);

}  // namespace platform
