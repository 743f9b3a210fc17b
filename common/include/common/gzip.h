#pragma once
// gzip decompression (RFC 1952) with a hard cap on the output.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace common {

// A gzip stream cut short or holding corrupt deflate data. Deliberately
// neither a ValidationError nor an IoError: callers treat it as an
// unexpected failure.
class GzipDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Inflates `data` and returns at most `max_output` bytes: decompression stops
// as soon as the output holds that many, the rest of the stream is never
// expanded and the result never grows beyond the cap. Members in a row form
// one stream; zero bytes after a member are skipped. The CRC and length of a
// member are checked when the member ends before the cap is reached.
// Not gzip (bad magic, unknown method, other data after a member) or a CRC or
// length mismatch: IoError. Cut short or corrupt deflate data: GzipDataError.
// Pass std::numeric_limits<std::size_t>::max() for no cap.
std::string gunzip(std::string_view data, std::size_t max_output);

// The same inflation, handed to `take` in pieces of at most `piece_size`
// bytes as they appear, so that the whole output is never held: the pieces
// joined are what gunzip returns. Fails as gunzip does; the pieces handed on
// before a failure are then only part of the output. A failure thrown by
// `take` ends the inflation.
using GunzipPieceSink = std::function<void(std::string_view)>;
void gunzip_pieces(std::string_view data, std::size_t max_output, std::size_t piece_size,
                   const GunzipPieceSink& take);
// The same inflated straight into `buffer`, which has room for max_output
// bytes: each piece is the part of the buffer right after the one before.
void gunzip_pieces_into(std::string_view data, char* buffer, std::size_t max_output,
                        std::size_t piece_size, const GunzipPieceSink& take);

}  // namespace common
