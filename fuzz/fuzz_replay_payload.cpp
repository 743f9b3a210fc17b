// The proof that a downloaded body is a real replay, with its caps on the
// body, the decompressed document and the player count.
#include <cstdint>
#include <string_view>

#include "replay_collector/replay_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  try {
    const common::Json result = replay_collector::validate_response(body);
    const auto players = result["players"].get<std::size_t>();
    if (players < 1 || players > 150) __builtin_trap();
  } catch (const std::exception&) {
    // Refusals of every kind; the collector logs them and goes on.
  }
  return 0;
}
