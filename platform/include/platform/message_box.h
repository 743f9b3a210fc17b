#pragma once
// A warning dialog with a single OK button (Windows); other systems show none.
#include <string_view>

namespace platform {

// Returns once the user has closed the dialog.
void show_warning(std::string_view caption, std::string_view text);

}  // namespace platform
