#pragma once
// Proves that a body downloaded from Bridge is a real 2D replay: a JSON
// object whose "replayData" is Base64 of a gzip stream holding a v2 replay
// document with 1 to 150 players.
#include <cstddef>
#include <string>
#include <string_view>

#include "common/json.h"

namespace replay_collector {

// Largest replay response accepted, in bytes (not 3 MiB).
inline constexpr std::size_t MAX_BODY = 3'000'000;
// Largest decompressed replay document accepted, in bytes (not 20 MiB).
inline constexpr std::size_t MAX_DECODED = 20'000'000;

// Returns {"map_id": "t"."m" as it is or "unknown", "players": count}.
// Fails with ValidationError (size limits, not JSON, no "replayData" string,
// not strict Base64, bad document, player count), IoError (not gzip, CRC or
// length mismatch) or another exception, an unexpected failure (a gzip
// stream cut short or corrupt, a value of the wrong kind in the document).
// Thread-safe; the body is never modified.
common::Json validate_response(std::string_view body);

// The replay document that `body` carries, decoded by the same rules and
// within the same limits as validate_response (MAX_BODY, strict Base64,
// MAX_DECODED, the JSON text's encoding), for a reader of an archived
// response; the document's shape and players are left to that reader.
// Fails as validate_response does in those steps.
common::Json replay_document(std::string_view body);

// The gzip stream that `body` carries, still compressed: the first steps of
// replay_document, failing as it does in them.
std::string replay_stream(std::string_view body);

}  // namespace replay_collector
