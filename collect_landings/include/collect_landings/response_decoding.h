#pragma once
// Reading a saved replay response: the replay document inside it, and the
// match ID that the file's name carries.
#include <filesystem>
#include <string>
#include <string_view>

#include "common/json.h"

namespace collect_landings {

// The replay document (a JSON object) carried Base64- and gzip-encoded in the
// response's "replayData". Unlike the collector's check, the decompressed
// size is not capped: the tool analyses what the user saved. A file that
// cannot be read or parsed fails with that failure itself; everything after
// it with a ReplayFormatError.
common::Json decode_response(const std::filesystem::path& path);

// The steps of decode_response: the document's text, still compressed and
// inflated, and its parse.
std::string compressed_document(const std::filesystem::path& path);
std::string inflate_document(std::string_view compressed);
std::string decode_document_text(const std::filesystem::path& path);
common::Json parse_document(std::string_view text);

// "match.abc123" for ".../match.abc123.json"; "unknown" when the file's name
// without its last suffix does not begin with "match.". Not checked further.
std::string infer_match_id(const std::filesystem::path& response_path);

}  // namespace collect_landings
