#pragma once
// Query values of GET routes and of POST /matches: pairs split at "&", names
// and values percent-decoded as UTF-8 with "+" as a space and invalid byte
// sequences as U+FFFD; an empty value or a pair without "=" counts as absent;
// of a name given more than once the first value counts.
#include <optional>
#include <string>
#include <string_view>

namespace replay_collector {

// The first present value of `name`, or absent.
std::optional<std::string> query_value(std::string_view query, std::string_view name);

// query_value, with an absent value read as the empty text.
std::string query_text(std::string_view query, std::string_view name);

}  // namespace replay_collector
