#pragma once
// Turns what a user pastes into the collector page into match IDs.
// The Bridge host name comes from the build setting BRIDGE_HOST (a
// compile definition holding the lower-case host name as a string literal).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace replay_collector {

// Most match IDs in one pasted list, counted after duplicates are removed.
inline constexpr std::size_t MAX_IDS = 50;

// "match." followed by 1 to 220 ASCII letters, digits, ".", "_" or "-",
// and nothing else.
bool is_match_id(std::string_view text);

// Splits `text` (UTF-8) at runs of Unicode white space and commas; each
// piece is a match ID, or an https link to the Bridge host whose path holds
// one as a segment. Returns the distinct IDs in the order of their first
// occurrence, 1 to MAX_IDS of them. Every failure is a ValidationError; the
// first bad piece decides the message, the count is judged last.
std::vector<std::string> parse_ids(std::string_view text);

}  // namespace replay_collector
