/*
 * Compares element by element as written: case counts, and "a/./b" differs from "a/b".
 */
#include "platform/same_path.h"

namespace platform {

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) { return a == b; }

}  // namespace platform
