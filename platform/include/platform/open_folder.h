#pragma once
// Shows a folder in the desktop's file manager: the shell's default action for
// the folder, the one a double click performs.
#include <filesystem>

namespace platform {

// Returns as soon as the shell has taken the request, without waiting for a
// window. Fails with common::IoError when the request cannot be handed over.
void open_folder(const std::filesystem::path& folder);

}  // namespace platform
