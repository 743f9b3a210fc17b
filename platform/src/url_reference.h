#pragma once
// Resolution of a URL reference (such as a Location header) against the URL
// it came from, as RFC 3986 section 5 describes. The fragment is dropped: it
// never goes over the wire.
#include <string>

namespace platform::detail {

std::string resolve_reference(const std::string& base, const std::string& reference);

}  // namespace platform::detail
