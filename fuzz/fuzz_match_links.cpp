// What a user pastes into the page, turned into match IDs.
#include <cstdint>
#include <string_view>

#include "common/errors.h"
#include "runs/match_links.h"

// Only ValidationError counts as a refusal; another exception escapes and is reported as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto ids = replay_collector::parse_ids(text);
    // An empty or oversized list must be refused by an exception, never returned.
    if (ids.empty() || ids.size() > replay_collector::MAX_IDS) __builtin_trap();
    for (const auto& id : ids) {
      if (!replay_collector::is_match_id(id)) __builtin_trap();
    }
  } catch (const common::ValidationError&) {
  }
  return 0;
}
