#pragma once
// The signature of an upload export: what a receipt remembers, so that an
// export goes out again only when its content changed in substance.
#include <string>
#include <string_view>

namespace collector_uploader {

// The canonical text of an export (UTF-8, a leading byte-order mark
// skipped): the JSON value with the collection timestamps "collected_at" and
// "last_collected_at" removed from every "collectorMetadata" row (an empty
// list when the key is missing), written with sorted keys, no white space
// and ASCII escapes. Fails with ValidationError for text that is not UTF-8
// JSON.
std::string canonical_export_text(std::string_view export_bytes);

// SHA-256 of the canonical text, 64 lowercase hexadecimal digits.
std::string export_signature(std::string_view export_bytes);

}  // namespace collector_uploader
