#pragma once
// JSON text may come as UTF-8, UTF-16 or UTF-32, told apart by a byte-order
// mark or by the zero bytes among its first four bytes (RFC 4627 §3).
#include <string>
#include <string_view>

namespace replay_collector {

// The text as UTF-8 without a byte-order mark: a view into `bytes`, or into
// `storage` when the text had to be converted. Fails with ValidationError
// when the bytes do not decode in the detected encoding.
std::string_view json_text_as_utf8(std::string_view bytes, std::string& storage);

}  // namespace replay_collector
