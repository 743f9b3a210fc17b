#include <windows.h>

#include "platform/same_path.h"

namespace platform {

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  // The ordinal comparison with case folding that NTFS itself applies to
  // names; separators are made alike first ("C:/x" and "C:\x" name one folder).
  const std::wstring left = a.lexically_normal().make_preferred().native();
  const std::wstring right = b.lexically_normal().make_preferred().native();
  return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                              static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace platform
