#pragma once
// Where the running executable lies. Both programs find their default files
// there, so a copied executable carries its own folder with it.
#include <filesystem>

namespace platform {

// The absolute folder that holds the running executable. Fails with
// common::IoError when the system cannot tell.
std::filesystem::path executable_folder();

}  // namespace platform
